#include "KWHeaderPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"

KWHeaderPanel::KWHeaderPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    setBufferedToImage (true);

    infoButton = std::make_unique<juce::TextButton>();
    saveButton = std::make_unique<juce::DrawableButton> ("saveButton", juce::DrawableButton::ImageFitted);
    settingsButton = std::make_unique<juce::DrawableButton> ("settingsButton", juce::DrawableButton::ImageFitted);
    learnButton = std::make_unique<juce::TextButton> ("LEARN");

    for (auto* b : std::initializer_list<juce::Button*> { infoButton.get(), saveButton.get(), settingsButton.get(), learnButton.get() })
    {
        b->setClickingTogglesState (true);
        addAndMakeVisible (b);
    }
}

KWHeaderPanel::~KWHeaderPanel() = default;

void KWHeaderPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff00ff94));
    g.setFont (getCustomFont ((float) getHeight() * 0.4f, 0.1f));
    g.drawText ("MORVANE", getLocalBounds().reduced (getHeight() / 4, 0), juce::Justification::centredLeft, false);
}

void KWHeaderPanel::resized()
{
    const auto h = getHeight();
    auto area = getLocalBounds().reduced (0, h / 4);
    infoButton->setBounds (0, 0, h * 3, h);
    settingsButton->setBounds (area.removeFromRight (h));
    saveButton->setBounds (area.removeFromRight (h));
    learnButton->setBounds (area.removeFromRight (h * 2));
}

void KWHeaderPanel::buttonClicked (juce::Button*) {}

void KWHeaderPanel::sliderValueChanged (juce::Slider*) {}
