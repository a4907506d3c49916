#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class KWManager;
class SliderStep;

/** The row of 64 gate steps of one sequence. The steps belong to their sequencer and paint
    themselves; the grid lays them out, marks the playing step and turns mouse gestures into
    edits: switching steps on and off, drawing levels (flow mode) or setting lock flags (lock
    mode), mirrored into the other sequence while the two are linked in stereo mode. */
class KWSequencerSliders : public juce::Component,
                           private juce::Timer
{
public:
    /** Shows the steps of the first sequence, or of the second when second is true. */
    KWSequencerSliders (KWManager* manager, bool second);
    ~KWSequencerSliders() override;

    /** Moves the playing mark to that step; a negative step or 255 clears it. */
    void setCurrentStep (int step);

    /** Mouse gestures draw levels from the mouse height (true) or switch steps on and off. */
    void setFlowModeActive (bool active);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    /** Number of steps that share the grid's width; call resized() after changing it. */
    std::uint8_t numSteps = 64;

    /** Mouse gestures set lock flags instead of levels. */
    bool lockMode = false;

private:
    void timerCallback() override;
    void editAt (juce::Point<float> position);
    void mirror (const SliderStep& edited);

    KWManager* manager;
    std::vector<std::unique_ptr<SliderStep>>* steps;
    bool flowModeActive = true;
    bool paintValue = false;
    const bool second;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSequencerSliders)
};
