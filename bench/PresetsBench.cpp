#include <benchmark/benchmark.h>

#include "KWFactoryPresets.h"
#include "KWPresetsFile.h"

#include <BinaryData.h>

// The first instance of a process parses the factory presets while the host waits for it to
// be constructed; every save of a user preset reads, merges and rewrites the presets file on
// the message thread.

namespace
{
    void FactoryPresets_Parse (benchmark::State& state)
    {
        const auto text = juce::String::fromUTF8 (BinaryData::GATE_FACTORY_PRESETS_xml,
                                                  BinaryData::GATE_FACTORY_PRESETS_xmlSize);

        for (auto _ : state)
        {
            const KWFactoryPresets presets (text);
            benchmark::DoNotOptimize (presets.getNumPresets());
        }
    }

    /** A save into a presets file that already holds state.range (0) presets of 400 values each. */
    void PresetsFile_SaveOnePreset (benchmark::State& state)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("MorvanePresetsBench_" + juce::Uuid().toString());
        KWPresetsFile store (folder);
        juce::ValueTree presets ("PresetsParent");

        for (int i = 0; i < state.range (0); ++i)
        {
            juce::ValueTree preset ("Preset_" + juce::String (i));

            for (int p = 0; p < 400; ++p)
                preset.setProperty ("Key" + juce::String (p), p * 0.001, nullptr);

            presets.appendChild (preset, nullptr);
        }

        store.save (presets);
        int counter = 0;

        for (auto _ : state)
        {
            presets.getChild (0).setProperty ("Key0", ++counter, nullptr);
            benchmark::DoNotOptimize (store.save (presets));
        }

        folder.deleteRecursively();
    }
}

BENCHMARK (FactoryPresets_Parse)->Unit (benchmark::kMillisecond);
BENCHMARK (PresetsFile_SaveOnePreset)->Arg (10)->Arg (100)->Unit (benchmark::kMillisecond);
