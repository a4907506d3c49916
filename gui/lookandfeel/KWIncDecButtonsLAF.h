#pragma once

#include "KWLookAndFeel.h"

/** The two arrow buttons of the sequence-length box, drawn as thin chevrons, green while
    held down. A button whose component name contains "dec" points left, any other right. */
class KWIncDecButtonsLAF : public juce::LookAndFeel_V4
{
public:
    KWIncDecButtonsLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWIncDecButtonsLAF)
};
