#pragma once

#include "KWAudioDeviceComponent.h"
#include "KWButtonMonoButtonLAF.h"
#include "KWManager.h"
#include "KWSettingsPanelLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce { class KWStandalonePluginHolder; }

/** The standalone program's settings page, scrolled inside the settings overlay: the input
    MONO/STEREO switch, the audio and MIDI device selector on the program's device manager and
    the MIDI controller list. */
class KWStandaloneSettingsPanel : public juce::Component,
                                  private KWVolume::Listener
{
public:
    explicit KWStandaloneSettingsPanel (KWManager&);
    ~KWStandaloneSettingsPanel() override;

    void resized() override;

    /** The device selector sets its own height whenever it rebuilds (another device or device
        type chosen): the list below it follows. */
    void childBoundsChanged (juce::Component* child) override;

    /** Shows the model's input-mono flag on the switch, without notification. */
    void refreshInputMono();

    KWButtonMonoButtonLAF monoButtonLAF;
    KWSettingsPanelLAF settingsLAF;

    /** The list of learned MIDI controllers (a KWMidiCCMappingList). */
    std::unique_ptr<juce::Component> ccMappingList;
    std::unique_ptr<juce::TextButton> inputMonoButton;
    KWManager& manager;
    KWVolume* const volume;

    /** The program's plug-in holder, found through its main window; null when there is none.
        Only compared here: the page reaches the shell through the main window alone. */
    juce::KWStandalonePluginHolder* pluginHolder = nullptr;

    /** Built only in the standalone program, on the main window's device manager. */
    std::unique_ptr<juce::KWAudioDeviceComponent> deviceComponent;
    std::unique_ptr<juce::Label> inputLabel;

private:
    void inputMonoChanged (bool) override {}

    /** Puts ccMappingList below the device selector, over the rest of the page. */
    void placeMappingList();

    const bool isStandalone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWStandaloneSettingsPanel)
};
