#include "KWQuickPresetsPanel.h"

#include "KWManager.h"

KWQuickPresetsPanel::KWQuickPresetsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    setBufferedToImage (true);
}

KWQuickPresetsPanel::~KWQuickPresetsPanel() = default;

void KWQuickPresetsPanel::paint (juce::Graphics&) {}

void KWQuickPresetsPanel::resized() {}
