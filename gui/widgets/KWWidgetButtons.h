#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives an image-fitted drawable button its images: the normal one, the one shown while the
    button is held down, and the one shown while it is toggled on; a null image leaves its
    slot empty (the button falls back on the normal image). There is never a hover image. A
    button with an on image gets a transparent on-state background, so the image alone shows
    the state. The images are copied. */
void setButtonImages (juce::DrawableButton& button, const juce::Drawable* normal,
                      const juce::Drawable* down, const juce::Drawable* on);
