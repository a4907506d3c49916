/*
 * Builds the standalone program's settings page: a mono switch whose clicks write the model's
 * input mode, a device selector on the main window's device manager when that window is found, and
 * the MIDI controller list. resized stacks them from the top: the switch, then the selector, which
 * then sets its own height, then the list. childBoundsChanged calls placeMappingList again, so the
 * list follows the selector whenever the selector resizes itself. The page registers with the
 * volume only when standalone, and the destructor unregisters under that same flag.
 */
#include "KWStandaloneSettingsPanel.h"
#include "KWLookAndFeel.h"
#include "KWMidiCCMappingList.h"
#include "KWStandaloneWindowBase.h"

namespace
{
    // Truncates toward zero; every pixel measure on this page goes through it.
    int trunc (float value) { return (int) value; }

    bool runsAsStandalone()
    {
        return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
    }
}

KWStandaloneSettingsPanel::KWStandaloneSettingsPanel (KWManager& m)
    : manager (m), volume (m.volume.get()), isStandalone (runsAsStandalone())
{
    if (isStandalone)
    {
        // Without a main window there is no device selector; the switch and the list are still
        // built.
        if (auto* window = juce::KWStandaloneFilterWindowBase::findOnDesktop())
        {
            pluginHolder = window->getPluginHolder();

            if (auto* devices = window->getDeviceManager())
            {
                // One to two input and one to two output channels, the MIDI input list and the
                // MIDI output box shown, channels not grouped as stereo pairs, and advanced
                // options not hidden behind a button.
                deviceComponent = std::make_unique<juce::KWAudioDeviceComponent> (*devices, 1, 2, 1, 2,
                                                                                  true, true, false, false);
                deviceComponent->setLookAndFeel (&settingsLAF);
                addAndMakeVisible (deviceComponent.get());
            }
        }

        // Registered only in the standalone program, matching the guarded removal in the
        // destructor.
        volume->addListener (this);
    }

    ccMappingList = std::make_unique<KWMidiCCMappingList> (manager);
    addAndMakeVisible (ccMappingList.get());

    inputMonoButton = std::make_unique<juce::TextButton>();
    inputMonoButton->setClickingTogglesState (true);
    inputMonoButton->setLookAndFeel (&monoButtonLAF);
    // A click has already flipped the toggle state when onClick runs, so the model receives the
    // new state.
    inputMonoButton->onClick = [this] { manager.state.setInputMono (inputMonoButton->getToggleState()); };
    addAndMakeVisible (inputMonoButton.get());

    inputLabel = std::make_unique<juce::Label> ("il", "Input:");
    inputLabel->setJustificationType (juce::Justification::centredRight);
    // Attached on the left, so the label sits beside the switch and moves with it.
    inputLabel->attachToComponent (inputMonoButton.get(), true);
}

KWStandaloneSettingsPanel::~KWStandaloneSettingsPanel()
{
    if (isStandalone)
        volume->removeListener (this);

    inputLabel = nullptr;

    if (deviceComponent != nullptr)
        deviceComponent->setLookAndFeel (nullptr);

    deviceComponent = nullptr;
    inputMonoButton->setLookAndFeel (nullptr);
    inputMonoButton = nullptr;
    ccMappingList = nullptr;
}

void KWStandaloneSettingsPanel::refreshInputMono()
{
    // Without notification and without a click, so nothing is written back to the model.
    inputMonoButton->setToggleState (volume->inputMono.load(), juce::dontSendNotification);
}

void KWStandaloneSettingsPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = (float) w;
    const auto fh = (float) h;

    const auto buttonX = trunc (fw * 0.35f);
    // The switch runs from 35% of the width to 5% short of the right edge and is 2.9% of the page
    // high; a page 870 wide and 1260 high gives x 304, width 523 and height 36.
    inputMonoButton->setBounds (buttonX, 0, juce::jmax (0, (w - trunc (fw * 0.05f)) - buttonX),
                                juce::jmin (h, trunc (fh * 0.029f)));
    inputLabel->setFont (getCustomFont (fh * 0.013f, 0.1f));

    // The label took its width from its text when the switch moved, in the font of the previous
    // size; it is placed again in its new font (after the smallest size it would otherwise show
    // "Input:" as a few dots).
    juce::kwRefitAttachedLabel (inputLabel.get());

    if (deviceComponent != nullptr)
    {
        const auto y = inputMonoButton->getHeight();
        deviceComponent->setItemHeight (trunc (fh * 0.028f));
        // The selector's own resized then sets its height to what its rows need, replacing the
        // height given here.
        deviceComponent->setBounds (0, y, w, juce::jmin (h - y, trunc (fh * 0.46f)));
    }

    placeMappingList();
}

void KWStandaloneSettingsPanel::childBoundsChanged (juce::Component* child)
{
    if (child != nullptr && child == deviceComponent.get())
        placeMappingList();
}

void KWStandaloneSettingsPanel::placeMappingList()
{
    // Returns until both the list and the switch exist, since a resize can arrive while they are
    // missing.
    if (ccMappingList == nullptr || inputMonoButton == nullptr)
        return;

    const auto w = getWidth();
    const auto fw = (float) w;
    const auto y = deviceComponent != nullptr ? deviceComponent->getBottom() : inputMonoButton->getHeight();

    // The list is a little narrower than the page: for w = 870 it is 870 + 26 - 52 = 844 wide,
    // with a height clamped at zero.
    ccMappingList->setBounds (0, y, juce::jmax (0, w + trunc (fw * 0.03f) - juce::jmin (w, trunc (fw * 0.06f))),
                              juce::jmax (0, getHeight() - y));
}
