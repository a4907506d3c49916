#include "KWDisintegrationComponent.h"

#include "KWLookAndFeel.h"
#include "KWResources.h"
#include "KWWidgetButtons.h"

KWDisintegrationComponent::KWDisintegrationComponent()
{
    auto& r = KWResources::getInstance();

    disintegrationButton = std::make_unique<juce::DrawableButton> ("disintegrationButton", juce::DrawableButton::ImageFitted);
    disintegrationButton->setComponentID ("Disintegration");
    disintegrationButton->setClickingTogglesState (true);
    setButtonImages (*disintegrationButton, r.Dis_Off_svg.get(), nullptr, r.Dis_On_svg.get());
    addAndMakeVisible (*disintegrationButton);

    growButton = std::make_unique<juce::DrawableButton> ("disintegrationButton", juce::DrawableButton::ImageFitted);
    growButton->setComponentID ("Grow");
    growButton->setClickingTogglesState (true);
    setButtonImages (*growButton, r.Grow_Off_svg.get(), nullptr, r.Grow_On_svg.get());
    addAndMakeVisible (*growButton);
}

KWDisintegrationComponent::~KWDisintegrationComponent() = default;

void KWDisintegrationComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), false, false);

    const int w = getWidth();
    const int d = (int) (0.015f * (float) w);
    g.setColour (juce::Colour (KWColours::secondary));
    g.fillRect ((w - d) / 2, 0, d, getHeight());
}

void KWDisintegrationComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = juce::jmin (w, (int) (0.5f * (float) w));
    const int indent = (int) (0.356f * (float) h);

    disintegrationButton->setBounds (0, 0, c, h);
    growButton->setBounds (c, 0, w - c, h);
    disintegrationButton->setEdgeIndent (indent);
    growButton->setEdgeIndent (indent);
}
