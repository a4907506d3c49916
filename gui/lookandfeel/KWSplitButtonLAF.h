#pragma once

#include "KWLookAndFeel.h"

/** The sequencer panel's stereo-mode and link buttons, drawn entirely as text (the button's
    own text is not used).

    Without the link flag the button reads "MONO STEREO" with the active mode green: on means
    stereo. With the link flag it is a single "L", green when on. */
class KWSplitButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWSplitButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Draws the link button's "L" instead of the mode pair. Set by the owner right after
        construction. */
    bool link = false;

private:
    JUCE_DECLARE_NON_COPYABLE (KWSplitButtonLAF)
};
