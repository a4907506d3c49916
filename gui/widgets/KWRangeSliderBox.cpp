/*
 * Builds a 0 to 127 slider in whole steps between two arrow buttons and places them. No callbacks
 * are connected here: the owner reads the slider and the arrows and makes the changes.
 */
#include "KWRangeSliderBox.h"

#include "KWResources.h"
#include "KWWidgetButtons.h"

KWRangeSliderBox::KWRangeSliderBox()
{
    valueLaf.compact = false;

    slider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    slider->setRange (0.0, 127.0, 1.0);
    slider->setValue (0.0, juce::sendNotificationAsync);
    // A click on the slider does not jump the value to the pointer; only a drag changes it.
    slider->setSliderSnapsToMousePosition (false);
    slider->setLookAndFeel (&valueLaf);
    addAndMakeVisible (*slider);

    auto& r = KWResources::getInstance();

    incButton = std::make_unique<juce::DrawableButton> ("IncButton", juce::DrawableButton::ImageFitted);
    setButtonImages (*incButton, r.RightArrow_OFF_svg.get(), r.RightArrow_ON_svg.get(), nullptr);
    // setButtonImages sets the on-state background only when it gets an on image. With none given,
    // a fully transparent colour is set here.
    incButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0));
    addAndMakeVisible (*incButton);

    decButton = std::make_unique<juce::DrawableButton> ("DecButton", juce::DrawableButton::ImageFitted);
    setButtonImages (*decButton, r.LeftArrow_OFF_svg.get(), r.LeftArrow_ON_svg.get(), nullptr);
    decButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0));
    addAndMakeVisible (*decButton);
}

// Children go first, and the slider is detached from valueLaf, which it still refers to.
KWRangeSliderBox::~KWRangeSliderBox()
{
    decButton.reset();
    incButton.reset();
    slider->setLookAndFeel (nullptr);
    slider.reset();
}

// Example: for 100 × 20, the slider is 20 × 20 at (40, 0). a is 16, so the decrement arrow sits at
// (24, 2) and the increment arrow at (60, 2), both with an edge indent of 17.
void KWRangeSliderBox::resized()
{
    const int W = getWidth(), H = getHeight();
    const int s = H;
    slider->setBounds ((W - s) / 2, (H - s) / 2, s, s);

    const int a = (int) ((float) H * 0.819f);
    const int indent = (int) ((float) H * 0.855f);

    decButton->setBounds (slider->getX() - a, (H - a) / 2, a, a);
    decButton->setEdgeIndent (indent);

    incButton->setBounds (slider->getRight(), decButton->getY(), a, a);
    incButton->setEdgeIndent (indent);
}
