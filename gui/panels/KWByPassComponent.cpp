#include "KWByPassComponent.h"

#include "KWLookAndFeel.h"

KWByPassComponent::KWByPassComponent()
{
    switchButton.setClickingTogglesState (true);
    switchButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (switchButton);
}

KWByPassComponent::~KWByPassComponent() = default;

void KWByPassComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), true, false);
}

void KWByPassComponent::resized()
{
    const int l = juce::jmin (getWidth(), (int) ((float) getWidth() * 0.005f));
    switchButton.setBounds (l, 0, juce::jmin (getWidth() - l, (int) ((float) getWidth() * 0.5f)), getHeight());
}
