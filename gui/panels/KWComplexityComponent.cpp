#include "KWComplexityComponent.h"

#include "KWLookAndFeel.h"

KWComplexityComponent::KWComplexityComponent() = default;

KWComplexityComponent::~KWComplexityComponent() = default;

void KWComplexityComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), true, false);
}

void KWComplexityComponent::resized() {}
