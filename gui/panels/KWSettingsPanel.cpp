#include "KWSettingsPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"

KWSettingsPanel::KWSettingsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
}

KWSettingsPanel::~KWSettingsPanel() = default;

void KWSettingsPanel::refreshInputMono()
{
    // The standalone device page and its inputMonoButton are built with the standalone shell.
}

void KWSettingsPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getWidth() * 0.02f);
    g.setColour (juce::Colours::white);
    g.setFont (getCustomFont ((float) getHeight() * 0.04f, 0.1f));
    g.drawText ("SETTINGS", getLocalBounds().removeFromTop (getHeight() / 8), juce::Justification::centred, false);
}

void KWSettingsPanel::resized() {}
