#pragma once

#include "KWLookAndFeel.h"

/** The header's tempo readout: a text button that is only its white text, green while held
    down. */
class KWTempoLabelLAF : public juce::LookAndFeel_V4
{
public:
    KWTempoLabelLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWTempoLabelLAF)
};
