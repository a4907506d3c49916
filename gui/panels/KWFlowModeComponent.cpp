/*
 * Places a sine and a pulse button on either side of a switch that holds the flow mode. A click on
 * a side button sets the switch with a synchronous notification, so the switch's listeners hear it
 * as if it were clicked. setFlowMode goes the other way: it shows a value on all three buttons and
 * notifies no listener.
 */
#include "KWFlowModeComponent.h"

#include "KWPanelGeometry.h"
#include "KWResources.h"

using KWPanelGeometry::percentOf;

KWFlowModeComponent::KWFlowModeComponent()
{
    auto& images = KWResources::getInstance();
    KWPanelGeometry::setButtonImages (sineButton, images.Flow_Sine_WaveOff_svg.get(), nullptr, images.Flow_Sine_Wave_svg.get());
    KWPanelGeometry::setButtonImages (squareButton, images.Flow_Pulse_waveOff_svg.get(), nullptr, images.Flow_Pulse_wave_svg.get());
    KWPanelGeometry::setButtonImages (switchButton, images.flowSwitchOFF_svg.get(), nullptr, images.flowSwitchON_svg.get());

    for (auto* b : { &sineButton, &squareButton, &switchButton })
    {
        b->setClickingTogglesState (true);
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (b);
    }

    // Sharing a radio group makes the two side buttons exclusive, so lighting one turns the other
    // off.
    sineButton.setRadioGroupId (501);
    squareButton.setRadioGroupId (501);

    // The switch's listeners have all run by the time this onClick returns.
    sineButton.onClick = [this] { switchButton.setToggleState (true, juce::sendNotificationSync); };
    squareButton.onClick = [this] { switchButton.setToggleState (false, juce::sendNotificationSync); };
}

KWFlowModeComponent::~KWFlowModeComponent() = default;

void KWFlowModeComponent::setFlowMode (bool on)
{
    (on ? sineButton : squareButton).setToggleState (true, juce::dontSendNotification);
    switchButton.setToggleState (on, juce::dontSendNotification);
}

void KWFlowModeComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.5f);
}

void KWFlowModeComponent::resized()
{
    // Each button is w wide, with the switch centred and the other two flush against its sides.
    // For width 200 and w = 60, the switch sits at 70, sine at 10 and pulse at 130.
    const int w = percentOf (getWidth(), 30.0f);
    const int h = getHeight();

    switchButton.setBounds ((getWidth() - w) / 2, 0, w, h);
    sineButton.setBounds (switchButton.getX() - w, 0, w, h);
    squareButton.setBounds (switchButton.getRight(), 0, w, h);

    // The switch gets a smaller indent than the side buttons, so its image fills more of its
    // height.
    KWPanelGeometry::setEdgeIndent (switchButton, percentOf (h, 4.0f));
    KWPanelGeometry::setEdgeIndent (sineButton, percentOf (h, 25.0f));
    KWPanelGeometry::setEdgeIndent (squareButton, percentOf (h, 25.0f));
}
