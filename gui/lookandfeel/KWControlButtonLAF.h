#pragma once

#include "KWLookAndFeel.h"

/** The box behind the drawable buttons of the sequencer and control panels; the button's own
    images are drawn on top of it. */
class KWControlButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWControlButtonLAF() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Every button gets the lighter box with the thicker, half-transparent outline (the
        control panel). Set by the owner right after construction. */
    bool highlighted = false;

    /** A button that is on gets a green outline (the sequencer panel). Set by the owner right
        after construction. */
    bool outlineWhenOn = false;

private:
    JUCE_DECLARE_NON_COPYABLE (KWControlButtonLAF)
};
