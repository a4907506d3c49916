/*
 * Builds the infinity strip: an image toggle button, a vertical bar counter from 1 to 64 drawn by
 * its own look-and-feel, and two arrow buttons that step the counter. The arrows change the
 * counter through its value with synchronous notification, so the slider's listeners see each step
 * at once. The destructor detaches the look-and-feel from the slider.
 */
#include "KWInfinityComponent.h"

#include "KWLookAndFeel.h"
#include "KWPanelGeometry.h"
#include "KWResources.h"

using KWPanelGeometry::percentOf;

KWInfinityComponent::KWInfinityComponent()
{
    auto& images = KWResources::getInstance();
    KWPanelGeometry::setButtonImages (toggleButton, images.Infinity_Off_svg.get(), nullptr, images.Infinity_On_svg.get());
    KWPanelGeometry::setButtonImages (incButton, images.RightArrow_OFF_svg.get(), images.RightArrow_ON_svg.get(), nullptr);
    KWPanelGeometry::setButtonImages (decButton, images.LeftArrow_OFF_svg.get(), images.LeftArrow_ON_svg.get(), nullptr);

    toggleButton.setClickingTogglesState (true);

    counterSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    counterSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    counterSlider.setRange (1.0, 64.0, 1.0);
    counterSlider.setValue (1.0, juce::sendNotificationAsync);
    counterSlider.setSliderSnapsToMousePosition (false);
    counterSlider.setLookAndFeel (&sliderLAF);

    incButton.onClick = [this]
    {
        // At 64 a click does nothing and sends no notification: from 63 one click gives 64, and
        // the next is ignored.
        if (counterSlider.getValue() < 64.0)
            counterSlider.setValue (counterSlider.getValue() + 1.0, juce::sendNotificationSync);
    };

    decButton.onClick = [this]
    {
        // Likewise stops at 1, the bottom of the range.
        if (counterSlider.getValue() > 1.0)
            counterSlider.setValue (counterSlider.getValue() - 1.0, juce::sendNotificationSync);
    };

    for (auto* c : std::initializer_list<juce::Component*> { &toggleButton, &counterSlider, &incButton, &decButton })
        addAndMakeVisible (c);

    for (auto* b : { &toggleButton, &incButton, &decButton })
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

KWInfinityComponent::~KWInfinityComponent()
{
    // counterSlider holds a pointer to sliderLAF; clearing it leaves the slider referring to no
    // look-and-feel while members are torn down.
    counterSlider.setLookAndFeel (nullptr);
}

void KWInfinityComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), true, false);
}

void KWInfinityComponent::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // l is a small left inset and tw the toggle's width, both capped so that they never exceed the
    // width left.
    const int l = juce::jmin (W, percentOf (W, 0.8f));
    const int tw = juce::jmin (W - l, percentOf (W, 40.0f));

    toggleButton.setBounds (l, 0, tw, H);
    KWPanelGeometry::setEdgeIndent (toggleButton, percentOf (H, 23.0f));

    juce::Rectangle<int> rest (l + tw, 0, W - l - tw, H);
    // A right margin is cut first, then the increment button and the counter are taken from the
    // right in turn.
    rest.removeFromRight (juce::jmin (rest.getWidth(), percentOf (W, 5.0f)));

    const int shrink = percentOf (H, 5.0f);
    const auto inc = rest.removeFromRight (juce::jmin (rest.getWidth(), percentOf (W, 15.0f)));
    incButton.setBounds (inc.reduced (shrink));
    counterSlider.setBounds (rest.removeFromRight (juce::jmin (rest.getWidth(), percentOf (W, 20.0f))));
    // The decrement button has a fixed x and copies the increment button's y and size rather than
    // coming from rest, so the two arrows match.
    decButton.setBounds (percentOf (W, 45.0f), incButton.getY(), incButton.getWidth(), incButton.getHeight());

    for (auto* b : { &incButton, &decButton })
        KWPanelGeometry::setEdgeIndent (*b, percentOf (H, 85.0f));
}
