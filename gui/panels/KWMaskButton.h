#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The invisible button under the sliding overlays: a click beside an open overlay closes it,
    and while an overlay slides it takes every click below the header (the editor decides). What
    comes after a click that closed an overlay is KWClickGuard's. */
class KWMaskButton : public juce::Button
{
public:
    KWMaskButton();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMaskButton)
};
