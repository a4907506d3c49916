#include "KWDensityControlComponent.h"

#include "KWLookAndFeel.h"

KWDensityControlComponent::KWDensityControlComponent()
{
    densitySlider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    densitySlider->setComponentID ("Density_Counter");
    densitySlider->setRange (0.0, 32.0, 1.0);
    addAndMakeVisible (*densitySlider);
}

KWDensityControlComponent::~KWDensityControlComponent() = default;

void KWDensityControlComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), false, false);
}

void KWDensityControlComponent::resized()
{
    densitySlider->setBounds (getLocalBounds().reduced (getWidth() / 3, 0));
}
