/*
 * Builds the settings overlay: a title, a close button, and one body picked at construction by
 * whether the application runs standalone, either a scrolling viewport around a
 * KWStandaloneSettingsPanel or a KWMidiCCMappingList placed directly. resized lays out the header
 * from fractions of the panel's size and then places whichever body exists below it. paint draws
 * the background and a dark disc centred on the close button, so it relies on resized having
 * placed that button. The close button asks the manager to show no extra panel and leaves the
 * hiding to whatever follows that state.
 */
#include "KWSettingsPanel.h"

#include "KWLookAndFeel.h"
#include "KWMidiCCMappingList.h"
#include "KWManager.h"
#include "KWResources.h"
#include "KWStandaloneSettingsPanel.h"

namespace
{
    // Truncates toward zero, as the cast does; every measure in this file goes through it, so with
    // a height of 700, 0.0588f * 700 = 41.16 becomes 41.
    int trunc (float value) { return (int) value; }
}

KWSettingsPanel::KWSettingsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    titleLabel = std::make_unique<juce::Label> (juce::String(), "SETTINGS");
    titleLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel.get());

    auto& resources = KWResources::getInstance();
    closeButton = std::make_unique<juce::DrawableButton> ("closeButton", juce::DrawableButton::ImageFitted);
    closeButton->setImages (resources.close_svg.get(), nullptr, resources.closeDown_svg.get());
    // The overlay does not hide itself; it only sets the manager's current extra panel to none.
    closeButton->onClick = [this] { manager.setCurrenExtraPanel (KWExtraPanel::noPanel); };
    addAndMakeVisible (closeButton.get());

    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        standalonePage = std::make_unique<KWStandaloneSettingsPanel> (manager);
        settingsViewport = std::make_unique<juce::Viewport>();
        // With false the viewport does not delete the page; standalonePage keeps ownership.
        settingsViewport->setViewedComponent (standalonePage.get(), false);
        settingsViewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff32373d));
        addAndMakeVisible (settingsViewport.get());
    }
    else
    {
        ccMappingList = std::make_unique<KWMidiCCMappingList> (manager);
        addAndMakeVisible (ccMappingList.get());
    }
}

KWSettingsPanel::~KWSettingsPanel()
{
    ccMappingList = nullptr;

    // The viewport lets go of the page before the page goes.
    settingsViewport = nullptr;
    standalonePage = nullptr;
    closeButton = nullptr;
    titleLabel = nullptr;
}

bool KWSettingsPanel::isStandaloneWrapper()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}

void KWSettingsPanel::refreshInputMono()
{
    if (standalonePage != nullptr)
        standalonePage->refreshInputMono();
}

void KWSettingsPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    // In the plug-ins the background stops 3% short of the bottom; for H = 700 it is 679 high.
    const auto height = isStandaloneWrapper() ? H : H - 0.03f * H;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff32373d), -0.25f * H,
                                                       juce::Colour (0xff1b1c1f), 1.25f * H));
    g.fillRoundedRectangle (0.0f, 0.0f, W, height, 0.01f * H);

    // The disc is 0.0588 of the height against the button's 0.05, so it shows as a ring around the
    // button; for H = 700 that is 41 against 35.
    const auto diameter = (float) trunc (0.0588f * H);
    g.setColour (juce::Colour (0xff1b1c1f));
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (closeButton->getBounds().toFloat().getCentre()));
}

void KWSettingsPanel::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto fw = (float) W;
    const auto fh = (float) H;

    const auto closeSize = trunc (0.05f * fh);
    closeButton->setBounds (trunc (0.90f * fw), trunc (0.016f * fh), closeSize, closeSize);
    closeButton->setEdgeIndent (trunc (0.10f * fh));

    const auto topMargin = trunc (0.045f * fh);
    const auto titleHeight = trunc (0.05f * fh);
    titleLabel->setBounds (0, topMargin, W, titleHeight);
    titleLabel->setFont (getCustomFont (0.025f * fh, 0.1f));

    const auto restY = topMargin + titleHeight;
    // The height left below the title, clamped so a panel shorter than the header yields zero
    // rather than a negative size.
    const auto rest = juce::jmax (0, H - restY);
    const auto margin = trunc (0.05f * fw);

    if (settingsViewport != nullptr)
    {
        // The gap is capped at what is left, so the viewport's height rest - gap never goes
        // negative.
        const auto gap = juce::jmin (rest, trunc (0.045f * fh));
        const auto y = restY + gap;
        settingsViewport->setBounds (margin, y, W - 2 * margin, rest - gap);

        const auto inset = trunc (0.015f * fw);
        // The page is 1.8 times the panel's height, taller than the viewport, so it scrolls; with
        // W = 1000 and H = 700 the margin is 50, the inset 15, and the page 870 by 1260.
        standalonePage->setBounds (margin + inset, y, juce::jmax (0, (W - 2 * margin) - 2 * inset), trunc (1.80f * fh));
    }

    if (ccMappingList != nullptr)
    {
        const auto gap = juce::jmin (rest, trunc (0.021f * fh));
        // The list leaves a further 2% of the height free at the bottom; for H = 700 the gap is
        // 14, the bottom margin 14, and a height of 700 - 70 - 28 = 602.
        ccMappingList->setBounds (margin, restY + gap, W - 2 * margin, juce::jmax (0, rest - gap - trunc (0.02f * fh)));
    }
}
