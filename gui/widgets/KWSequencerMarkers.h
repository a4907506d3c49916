#pragma once

#include "KWSequencer.h"
#include "MarkPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KWManager;

/** The beat markers over the first sequence: a dot over every 4th step (every 3rd when the
    note value of a step is a triplet), one step wide, every 2nd dot (every 3rd in triplet
    mode) drawn as a major beat. Follows the first sequence's length by itself; the panel
    writes the triplet mode and lays the row out again on every note-value change. */
class KWSequencerMarkers : public juce::Component,
                           public KWSequencer::Listener
{
public:
    static constexpr int numMarkPoints = 22;

    explicit KWSequencerMarkers (KWManager* manager);
    ~KWSequencerMarkers() override;

    void resized() override;
    void sequencerLengthChanged (int length) override;

    /** Whether the name of a note value marks it as a triplet. */
    static bool isTriplet (KWNoteLength noteLength);

    /** Beats every 3 steps instead of 4; call resized() after changing it. */
    bool tripletMode = false;

    int getNumSteps() const noexcept { return numSteps; }
    MarkPoint& getMarkPoint (int i) { return *markPoints[(size_t) i]; }

private:
    KWManager* manager;
    int numSteps;
    std::vector<std::unique_ptr<MarkPoint>> markPoints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSequencerMarkers)
};
