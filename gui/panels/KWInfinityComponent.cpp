#include "KWInfinityComponent.h"

#include "KWLookAndFeel.h"

KWInfinityComponent::KWInfinityComponent()
{
    toggleButton.setClickingTogglesState (true);
    addAndMakeVisible (toggleButton);
}

KWInfinityComponent::~KWInfinityComponent() = default;

void KWInfinityComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), true, false);
}

void KWInfinityComponent::resized()
{
    const int l = juce::jmin (getWidth(), (int) ((float) getWidth() * 0.008f));
    toggleButton.setBounds (l, 0, juce::jmin (getWidth() - l, (int) ((float) getWidth() * 0.4f)), getHeight());
}
