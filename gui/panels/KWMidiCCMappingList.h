#pragma once

#include "KWListItemComboBoxLAF.h"
#include "KWManager.h"
#include "KWMidiCCListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The MIDI page of the settings: the channel MIDI learn listens to and the list of every
    learnable function with its controller. It works directly on the learn manager.

    Whenever the settings overlay opens, the page shows the channel and the bindings of that
    moment, including those learned or restored while it was out of view. */
class KWMidiCCMappingList : public juce::Component,
                            private KWManager::Listener
{
public:
    explicit KWMidiCCMappingList (KWManager& manager);
    ~KWMidiCCMappingList() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** Shows the learn channel and the bindings as they stand. */
    void refresh();

    KWListItemComboBoxLAF comboLAF;
    std::unique_ptr<juce::ComboBox> channelBox;
    std::unique_ptr<KWMidiCCListBox> ccListBox;
    KWManager& manager;
    std::unique_ptr<juce::Label> titleLabel;

private:
    void extraPanelChanged (KWExtraPanel) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiCCMappingList)
};
