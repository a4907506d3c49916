#pragma once

#include "KWLookAndFeel.h"

/** The standalone settings page's input-mode button: a dark pill reading "MONO" when on and
    "STEREO" when off, in green (the button's own text is not used). */
class KWButtonMonoButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWButtonMonoButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWButtonMonoButtonLAF)
};
