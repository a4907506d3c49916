/*
 * Builds the bottom bar of quick-preset slots and, only in the standalone program, a play and stop
 * toggle that drives `manager.playhead`. Each slot button routes its click to `slotClicked`, which
 * asks `manager.state` whether to load or store. The panel is a listener of `manager.state`:
 * `quickPresetChanged` moves the selector's highlighted index and rewrites slot captions. It must
 * be removed from the state before it is destroyed.
 */
#include "KWQuickPresetsPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"
#include "KWPlayhead.h"
#include "KWResources.h"

#include <juce_audio_processors/juce_audio_processors.h>

KWQuickPresetsPanel::KWQuickPresetsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    setBufferedToImage (true);

    presetSelector = std::make_unique<KWBottomPresetSelector>();
    addAndMakeVisible (*presetSelector);

    // Each lambda captures its own slot index by value, from 0 to numSlots - 1.
    for (int i = 0; i < KWBottomPresetSelector::numSlots; ++i)
        presetSelector->presetButtons[(size_t) i].onClick = [this, i] { slotClicked (i); };

    // The selector's index runs one above the state's quick-preset number: a `currentQuickPreset`
    // of 3 shows index 4.
    presetSelector->currentPresetIndex = manager.state.currentQuickPreset.load() + 1;
    presetSelector->repaint();

    // Plug-in builds leave `playButton` null, which `resized` checks before placing it.
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone)
    {
        auto& resources = KWResources::getInstance();
        playButton = std::make_unique<juce::DrawableButton> ("playButton", juce::DrawableButton::ImageFitted);
        playButton->setImages (resources.PlayV2_svg.get(), nullptr, nullptr, nullptr, resources.StopV2_svg.get());
        playButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        playButton->setClickingTogglesState (true);
        playButton->addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
        addAndMakeVisible (*playButton);

        // The toggle state after the click decides start or stop, so the space-bar shortcut
        // toggles too.
        playButton->onClick = [this] { manager.playhead->setPlaying (playButton->getToggleState()); };
    }

    manager.state.updateQuickPresetsButtonsSates();
    // Removing before adding keeps the panel in the listener list once, even if it was already
    // there.
    manager.state.removeListener (this);
    manager.state.addListener (this);
}

KWQuickPresetsPanel::~KWQuickPresetsPanel()
{
    // Unregistered first, so no state callback reaches the selector while it is being reset.
    manager.state.removeListener (this);
    playButton.reset();
    presetSelector.reset();
}

void KWQuickPresetsPanel::slotClicked (int slot)
{
    auto& state = manager.state;
    const auto holder = state.getPresetIndexForQuickPreset (slot);

    // getPresetIndexForQuickPreset answers 0 for a slot that no preset holds; a button that has
    // not caught up with a change must not load the first preset then.
    if (state.getQuickPresetOfPreset (holder) == slot + 2)
        state.loadPreset (holder);
    else
        state.addQuickPreset (slot);
}

void KWQuickPresetsPanel::quickPresetChanged (int quickIndex, int change)
{
    // This runs before the slot range check, so the highlight follows whatever `quickIndex`
    // arrives with this code.
    if (change == 2)
    {
        presetSelector->currentPresetIndex = manager.state.currentQuickPreset.load() + 1;
        presetSelector->repaint();
    }

    if (! juce::isPositiveAndBelow (quickIndex, KWBottomPresetSelector::numSlots))
        return;

    auto& buttons = presetSelector->presetButtons;

    switch (change)
    {
        // Code 0 shows the 1-based slot number (slot 3 shows "4"), code 1 shows "+", and code 3
        // clears every slot to "+".
        case 0: buttons[(size_t) quickIndex].setButtonText (juce::String (quickIndex + 1)); break;
        case 1: buttons[(size_t) quickIndex].setButtonText ("+"); break;
        case 3: for (auto& b : buttons) b.setButtonText ("+"); break;
        default: break;
    }
}

void KWQuickPresetsPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // With W = 1000 and H = 100 the box is 90 × 17 at x = 53, centred vertically on the selector.
    const auto boxHeight = H * 0.17f;
    const juce::Rectangle<float> box (W * 0.053f, presetSelector->getBounds().toFloat().getCentreY() - boxHeight * 0.5f,
                                      W * 0.09f, boxHeight);

    g.setColour (juce::Colour (KWColours::panelBackground));
    g.setFont (getCustomFont (H * 0.16f, 0.1f));
    g.drawText ("PRESETS", box, juce::Justification::centredTop, true);
}

void KWQuickPresetsPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    // The selector takes 70% × 60%, centred: W = 1000 and H = 100 give 700 × 60 at (150, 20).
    const int w = (int) ((float) W * 0.70f);
    const int h = (int) ((float) H * 0.60f);
    presetSelector->setBounds ((W - w) / 2, (H - h) / 2, w, h);

    if (playButton != nullptr)
    {
        // The button is a square of 4% of the width at 92% across: W = 1000 and H = 100 give 40 ×
        // 40 at (920, 30).
        const int side = (int) ((float) W * 0.04f);
        playButton->setBounds ((int) ((float) W * 0.92f), (H - side) / 2, side, side);
    }
}
