#include "KWControlPanel.h"

KWControlPanel::KWControlPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, true);

    addAndMakeVisible (infinityComponent);
    addAndMakeVisible (byPassComponent);
    addAndMakeVisible (complexityComponent);
    addAndMakeVisible (flowModeComponent);
}

KWControlPanel::~KWControlPanel() = default;

void KWControlPanel::paint (juce::Graphics&) {}

void KWControlPanel::resized()
{
    auto area = getLocalBounds().reduced (getWidth() / 100, getHeight() / 5);
    const int w = area.getWidth() / 4;
    infinityComponent.setBounds (area.removeFromLeft (w).reduced (w / 20, 0));
    byPassComponent.setBounds (area.removeFromLeft (w).reduced (w / 20, 0));
    complexityComponent.setBounds (area.removeFromLeft (w).reduced (w / 20, 0));
    flowModeComponent.setBounds (area.reduced (w / 20, 0));
}

void KWControlPanel::sliderValueChanged (juce::Slider*) {}

void KWControlPanel::buttonClicked (juce::Button*) {}
