#pragma once

#include "KWLookAndFeel.h"

/** The page controls of the factory presets overlay: a framed left or right arrow, or, with the
    page-indicator flag, two circles of which the lit one marks the page (the first when the
    button is off, the second when it is on). */
class KWPageButtonLAF : public juce::LookAndFeel_V4
{
public:
    KWPageButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Shows the right arrow instead of the left one. Set by the owner right after construction. */
    bool rightArrow = false;

    /** Draws the two page circles instead of an arrow. Set by the owner right after construction. */
    bool pageIndicator = false;

private:
    void drawPageIndicator (juce::Graphics&, juce::Button&);
    void drawArrow (juce::Graphics&, juce::Button&);

    JUCE_DECLARE_NON_COPYABLE (KWPageButtonLAF)
};
