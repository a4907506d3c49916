#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KWManager;

/** The settings overlay: the MIDI controller mappings in the plug-ins; the audio and MIDI
    devices and the input mode as well in the standalone program. */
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

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSettingsPanel)
};
