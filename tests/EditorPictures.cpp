#include <gtest/gtest.h>

#include "EditorSlides.h"
#include "KWEditor.h"
#include "KWProcessor.h"
#include "PresetsTestFolder.h"
#include "TestMessageLoop.h"

// Renders the editor, headless, into PNG files next to the test program (editor-*.png) for a
// person to look at: the default size, collapsed, every overlay open, learn mode on,
// the panels in mono mode with their other settings, and a few other window sizes. It
// checks only that each picture was written; the eye does the rest.

namespace
{
void writePicture (KWEditor& editor, const juce::String& name)
{
    ASSERT_TRUE (testing_support::slidesFinished (editor));

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("editor-" + name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}
} // namespace

TEST (EditorPictures, DefaultCollapsedOverlaysAndLearnMode)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PresetsTestFolder presetsFolder;
    const KWPresetsFile::ScopedDefaultFolder useTestPresets (presetsFolder.folder);
    KWProcessor processor;

    // A few user presets, five of them on quick slots, the last one loaded.
    auto& state = processor.manager.state;
    for (auto name : { "Deep_Pulse", "Offbeat.Chop", "Half-Time", "Stutter_16ths" })
        state.savePreset (name, 0);
    for (auto slot : { 0, 1, 4, 7, 12 })
        state.addQuickPreset (slot);
    auto editor = std::unique_ptr<KWEditor> (dynamic_cast<KWEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    writePicture (*editor, "default");

    // In a host that keeps its window at the size the editor opened at, the collapse button
    // cannot act at the default size.
    editor->setHostWindowMinimum (editor->getLocalBounds());
    writePicture (*editor, "collapse-disabled");
    editor->setHostWindowMinimum ({});

    const struct { KWExtraPanel panel; const char* name; } overlays[] = {
        { KWExtraPanel::infoPanel, "info" },
        { KWExtraPanel::tempoPanel, "tempo" },
        { KWExtraPanel::presetsPanel, "presets" },
        { KWExtraPanel::settingsPanel, "settings" },
        { KWExtraPanel::factoryPresetsPanel, "factory-presets" },
        { KWExtraPanel::midiOutPanel, "midi-out" },
    };

    // Output 1 on and output 2 off, bindings to show in the learn boxes and the settings list.
    processor.manager.midiOut.setOutActive1 (true);
    processor.manager.midiLearnManager.mappings[0] = 7;
    processor.manager.midiLearnManager.mappings[11] = 21; // Dry_Wet

    for (const auto& overlay : overlays)
    {
        processor.manager.setCurrenExtraPanel (overlay.panel);
        writePicture (*editor, overlay.name);
    }

    // A refused name, and the factory presets' second page.
    processor.manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    editor->presetsPanel.nameEditor->setText ("two words", false);
    editor->presetsPanel.saveClicked();
    writePicture (*editor, "presets-alert");

    processor.manager.setCurrenExtraPanel (KWExtraPanel::factoryPresetsPanel);
    editor->factoryPresetsPanel.setPage (1);
    writePicture (*editor, "factory-presets-page-2");
    editor->factoryPresetsPanel.setPage (0);

    processor.manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    processor.manager.setMidiLearnActive (true, true);
    editor->midiMappingPanel.mappingBoxes[11]->setToggleState (true, juce::dontSendNotification);
    writePicture (*editor, "learn");
    processor.manager.setMidiLearnActive (false, true);

    // The other face of the panels: one sequence, pulse steps, complex dice, ping-pong,
    // bypassed, renewal and grow running.
    for (const auto& [id, value] : { std::pair<juce::String, float> { "SplitActiveButtonAtt", 0.0f }, { "flowModeAtt", 0.0f },
                                     { "complexModeAtt", 2.0f }, { "motionAtt", 2.0f }, { "byPassAtt", 0.0f },
                                     { "InfinityButtonAtt", 1.0f }, { "shuffleAtt", 0.35f } })
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    editor->sequencerPanel.disintegrationControls.growButton->triggerClick();
    writePicture (*editor, "mono");

    editor->setSize (KWEditor::collapsedWidth, KWEditor::collapsedHeight);
    writePicture (*editor, "collapsed");

    // A small and a large window, and one a host left at other proportions than 4:3.
    for (const auto& [width, height] : { std::pair<int, int> { 640, 480 }, { 1400, 1050 }, { 1200, 966 } })
    {
        editor->setSize (width, height);
        writePicture (*editor, juce::String (width) + "x" + juce::String (height));
    }

    processor.manager.setCurrenExtraPanel (KWExtraPanel::midiOutPanel);
    writePicture (*editor, "midi-out-1200x966");
}
