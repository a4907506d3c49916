#include "KWFactoryPresetsPanel.h"

KWFactoryPresetsPanel::KWFactoryPresetsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
}

KWFactoryPresetsPanel::~KWFactoryPresetsPanel() = default;

void KWFactoryPresetsPanel::refreshFromState() {}

void KWFactoryPresetsPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.03f);
}

void KWFactoryPresetsPanel::resized() {}
