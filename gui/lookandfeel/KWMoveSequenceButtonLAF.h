#pragma once

#include "KWLookAndFeel.h"

/** The two buttons that move a sequence one step left or right: a box with the arrow image at
    its left or right end, lit while pressed. */
class KWMoveSequenceButtonLAF : public juce::LookAndFeel_V4
{
public:
    /** @param isLeft  true for the move-left button, false for move-right */
    explicit KWMoveSequenceButtonLAF (bool isLeft);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The arrow points and sits left (true) or right (false). */
    const bool left;

private:
    JUCE_DECLARE_NON_COPYABLE (KWMoveSequenceButtonLAF)
};
