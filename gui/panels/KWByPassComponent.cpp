/*
 * Builds the bypass switch and the across button from shared images and lays them out side by
 * side. The switch toggles itself on each click and starts on. The across button has no toggling
 * of its own, so it is down only while held. The switch takes the left half of the width, and the
 * across button starts a little to its right.
 */
#include "KWByPassComponent.h"

#include "KWLookAndFeel.h"
#include "KWPanelGeometry.h"
#include "KWResources.h"

using KWPanelGeometry::percentOf;

KWByPassComponent::KWByPassComponent()
{
    auto& images = KWResources::getInstance();
    KWPanelGeometry::setButtonImages (switchButton, images.byPassSwitchOFF_svg.get(), nullptr, images.byPassSwitchON_svg.get());
    KWPanelGeometry::setButtonImages (acrossButton, images.AcrossByPassOff_svg.get(), images.AcrossByPassOn_svg.get(), nullptr);

    switchButton.setClickingTogglesState (true);
    switchButton.setToggleState (true, juce::dontSendNotification);

    for (auto* b : { &switchButton, &acrossButton })
    {
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (b);
    }
}

KWByPassComponent::~KWByPassComponent() = default;

void KWByPassComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), true, false);
}

void KWByPassComponent::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // A left inset of half a percent of the width, never more than the width. At W = 400 it is 2
    // pixels.
    const int l = juce::jmin (W, (int) ((float) W * 0.005f));
    // Half the width by percentOf, kept within what the inset leaves. At W = 400, sw = 200.
    const int sw = juce::jmin (W - l, percentOf (W, 50.0f));

    switchButton.setBounds (l, 0, sw, H);
    KWPanelGeometry::setEdgeIndent (switchButton, percentOf (H, 20.0f));

    // Reaches past the right edge, where the component clips it.
    acrossButton.setBounds (l + sw + percentOf (W, 4.0f), 0, W - l - sw, H);
    KWPanelGeometry::setEdgeIndent (acrossButton, (int) ((float) H * 0.305f));
}
