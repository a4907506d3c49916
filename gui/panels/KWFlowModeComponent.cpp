#include "KWFlowModeComponent.h"

KWFlowModeComponent::KWFlowModeComponent()
{
    switchButton.setClickingTogglesState (true);
    addAndMakeVisible (switchButton);
}

KWFlowModeComponent::~KWFlowModeComponent() = default;

void KWFlowModeComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.5f);
}

void KWFlowModeComponent::resized()
{
    const int w = (int) ((float) getWidth() * 0.3f);
    switchButton.setBounds ((getWidth() - w) / 2, 0, w, getHeight());
}
