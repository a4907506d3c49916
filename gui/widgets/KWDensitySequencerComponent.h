#pragma once

#include "KWSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KWManager;

/** The density lane of one sequence: its 64 density steps in a row, laid out exactly like the
    gate steps above them.

    A click on a step cycles its density (the step's own handling); a drag across the lane
    advances every step it crosses by exactly one density, however long the mouse stays on
    it. The lane keeps each gate step's split equal to its density, copies drag edits into the
    other sequence while the two are linked in stereo mode, and carries out the density reset
    its sequencer announces. Density edits are committed by nothing: they reach the state with
    the next save. The steps belong to the sequencer and outlive the lane. */
class KWDensitySequencerComponent : public juce::Component,
                                    public KWSequencer::Listener
{
public:
    /** Shows the density steps of sequencer, which is the second sequence when second is true. */
    KWDensitySequencerComponent (KWManager* manager, KWSequencer* sequencer, bool second);
    ~KWDensitySequencerComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    void sequencerLengthChanged (int length) override;
    void densityReset() override;

    /** Number of steps that share the lane's width. */
    int getNumSteps() const noexcept { return numSteps; }

private:
    void updateSplits();
    void mirror (const DensitySliderStep& edited);

    KWManager* manager;
    KWSequencer* sequencer;
    int numSteps;
    const bool second;
    std::vector<std::unique_ptr<SliderStep>>* steps;
    std::vector<std::unique_ptr<DensitySliderStep>>* densitySteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDensitySequencerComponent)
};
