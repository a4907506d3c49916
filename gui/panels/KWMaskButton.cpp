/*
 * An invisible button that never takes keyboard focus, not even when clicked.
 */
#include "KWMaskButton.h"

KWMaskButton::KWMaskButton()
    : juce::Button ({})
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void KWMaskButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (juce::Colours::transparentBlack);
}
