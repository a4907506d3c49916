/*
 * Puts the given images into the button's normal, down and on slots and leaves the over and
 * disabled slots empty.
 */
#include "KWWidgetButtons.h"

void setButtonImages (juce::DrawableButton& button, const juce::Drawable* normal,
                      const juce::Drawable* down, const juce::Drawable* on)
{
    button.setImages (normal, nullptr, down, nullptr, on);

    if (on != nullptr)
        button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}
