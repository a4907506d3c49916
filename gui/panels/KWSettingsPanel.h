#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KWManager;
class KWStandaloneSettingsPanel;

/** The settings overlay: the MIDI controller mappings in the plug-ins; the audio and MIDI
    devices and the input mode as well in the standalone program, on a page that scrolls. */
class KWSettingsPanel : public juce::Component
{
public:
    explicit KWSettingsPanel (KWManager& manager);
    ~KWSettingsPanel() override;

    /** In the standalone program, shows the model's input mode on the device page's
        inputMonoButton without notification; nothing in the plug-ins. The editor calls it
        each time the settings overlay opens. */
    void refreshInputMono();

    void paint (juce::Graphics&) override;
    void resized() override;

    KWManager& manager;

    /** Standalone program only: scrolls standalonePage, which it does not own. */
    std::unique_ptr<juce::Viewport> settingsViewport;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::DrawableButton> closeButton;

    /** Standalone program only. */
    std::unique_ptr<KWStandaloneSettingsPanel> standalonePage;

    /** Plug-ins only: the list of learned MIDI controllers (a KWMidiCCMappingList). */
    std::unique_ptr<juce::Component> ccMappingList;

private:
    static bool isStandaloneWrapper();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSettingsPanel)
};
