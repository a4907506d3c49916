#include "KWMidiMappingPanel.h"

#include "KWManager.h"

KWMidiMappingPanel::KWMidiMappingPanel (KWManager& managerToUse, KWEditor& owner)
    : manager (managerToUse),
      editor (owner)
{
}

KWMidiMappingPanel::~KWMidiMappingPanel() = default;

void KWMidiMappingPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000).withAlpha ((juce::uint8) 0x80));
}

void KWMidiMappingPanel::resized() {}
