#pragma once

#include "KWLookAndFeel.h"

/** The MIDI out overlay's on/off switches: a grey pill outline with a round knob, green at the
    left end when on, grey at the right end when off. */
class KWMidiSwitchButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWMidiSwitchButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWMidiSwitchButtonLAF)
};
