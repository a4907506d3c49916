#pragma once

#include "KWLookAndFeel.h"

/** Text buttons that are only their text (the header's buttons, the MIDI out overlay's
    buttons), and drawable buttons that are only their images.

    Without the pressed style the text lights up green when the button is on or held down,
    except for a MONO/STEREO button, which shows its on state only. With the pressed style the
    text is green only while the button is held down. */
class KWHeaderButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWHeaderButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Green only while held down, grey otherwise, whatever the on state. Set by the owner
        right after construction. */
    bool pressedStyle = false;

private:
    JUCE_DECLARE_NON_COPYABLE (KWHeaderButtonLAF)
};
