#pragma once

#include "KWLookAndFeel.h"

/** A text button drawn as a green-outlined pill with white text, filled green while pressed:
    the "Set" button of the tempo overlay, the save button of the presets overlay and the
    button of the standalone notification bar. */
class KWPanelButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWPanelButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWPanelButtonLAF)
};
