#pragma once

#include "KWIdentifiers.h"
#include "KWMidiLearnManager.h"
#include "KWMidiMappingBox.h"
#include "KWSettingsPanelLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class KWEditor;
class KWManager;

/** The MIDI-learn overlay: darkens the area below the header and lays a box over every
    learnable control, showing its controller number.

    The boxes follow their controls: they are placed again each time the overlay is shown,
    learn mode is switched or the overlay is resized. A function whose control cannot be found
    keeps a box that stays hidden. */
class KWMidiMappingPanel : public juce::Component,
                           public KWMidiLearnManager::Listener
{
public:
    /** The editor must have built its control panel, sequencer panel and quick-presets bar. */
    KWMidiMappingPanel (KWManager& manager, KWEditor& editor);
    ~KWMidiMappingPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    void midiLearnActiveChanged (bool) override;
    void mappingChanged (std::uint8_t controller, std::uint8_t slot) override;
    void mappingRemoved (std::uint8_t slot) override;

    /** The slot of the sequence length, which shows no box. */
    static constexpr int slotWithoutBox = 14;

    KWManager& manager;
    KWEditor& editor;
    KWMidiLearnManager& midiLearnManager;
    KWSettingsPanelLAF settingsLAF;
    std::unique_ptr<juce::Label> instructionLabel;
    std::array<std::unique_ptr<KWMidiMappingBox>, numMidiLearnTargets> mappingBoxes;
    std::unique_ptr<juce::TextButton> clearButton;

private:
    /** The control of a slot among the direct children of its panel, or null. */
    juce::Component* findTarget (int slot) const;

    /** Shows every box's binding as the learn manager holds it. */
    void refreshBoxes();

    /** 0: pick a control; 1: move a controller. */
    void showInstruction (int mode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiMappingPanel)
};
