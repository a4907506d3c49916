#include "KWPresetsPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"

KWPresetsPanel::KWPresetsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
}

KWPresetsPanel::~KWPresetsPanel() = default;

void KWPresetsPanel::prepareToShow() {}

void KWPresetsPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getWidth() * 0.02f);
    g.setColour (juce::Colours::white);
    g.setFont (getCustomFont ((float) getHeight() * 0.04f, 0.1f));
    g.drawText ("PRESETS", getLocalBounds().removeFromTop (getHeight() / 8), juce::Justification::centred, false);
}

void KWPresetsPanel::resized() {}

int KWPresetsPanel::getNumRows() { return 0; }

void KWPresetsPanel::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}
