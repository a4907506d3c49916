#pragma once

#include "KWMidiLearnManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KWEditor;
class KWManager;

/** The MIDI-learn overlay: darkens the area below the header and lays a box over every
    learnable control, showing its controller number. */
class KWMidiMappingPanel : public juce::Component,
                           public KWMidiLearnManager::Listener
{
public:
    /** The editor must have built its control panel, sequencer panel and quick-presets bar. */
    KWMidiMappingPanel (KWManager& manager, KWEditor& editor);
    ~KWMidiMappingPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KWManager& manager;
    KWEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiMappingPanel)
};
