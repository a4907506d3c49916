#include "KWMidiOutPanel.h"

#include "KWManager.h"

KWMidiOutPanel::KWMidiOutPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
}

KWMidiOutPanel::~KWMidiOutPanel() = default;

void KWMidiOutPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.03f);
}

void KWMidiOutPanel::resized() {}

void KWMidiOutPanel::comboBoxChanged (juce::ComboBox*) {}

void KWMidiOutPanel::buttonClicked (juce::Button*) {}

void KWMidiOutPanel::sliderValueChanged (juce::Slider*) {}

void KWMidiOutPanel::outActive1Changed (bool) {}

void KWMidiOutPanel::outActive2Changed (bool) {}
