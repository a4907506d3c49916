#pragma once

#include "KWLookAndFeel.h"

/** The control panel's dice: a dark disc holding a glowing green disc, which brightens while
    the button is held down. */
class KWDiceButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWDiceButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWDiceButtonLAF)
};
