#include <benchmark/benchmark.h>

#include "KWProcessor.h"

// MIDI learn and MIDI output run inside every audio block; their share of the block has to stay
// far below the gate's own.

namespace
{
    // A block of 64 controller messages spread over all channels, some of them mapped to mix
    // settings, as dense host automation delivers them.
    juce::MidiBuffer controllerBlock()
    {
        juce::MidiBuffer block;

        for (int i = 0; i < 64; ++i)
            block.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, 20 + i % 40, (i * 37) % 128), i * 8);

        return block;
    }

    void MidiLearn_ProcessBlockOf64Controllers (benchmark::State& state)
    {
        KWProcessor processor;
        auto& learn = processor.manager.midiLearnManager;

        juce::ValueTree map ("gateNonAutoParent");
        map.setProperty ("Dry_Wet", 20, nullptr);
        map.setProperty ("Smoother", 21, nullptr);
        map.setProperty ("ByPass_Across", 22, nullptr);
        learn.loadState (map);

        const auto block = controllerBlock();

        for (auto _ : state)
            learn.processMidi (block);

        state.SetItemsProcessed (state.iterations() * block.getNumEvents());
    }

    void MidiOut_ProcessBothOutputsOnAllChannels (benchmark::State& state)
    {
        KWProcessor processor;
        auto& midiOut = processor.manager.midiOut;
        midiOut.setOutActive1 (true);
        midiOut.setOutActive2 (true);

        auto block = controllerBlock();
        float gate = 0.0f;

        for (auto _ : state)
        {
            midiOut.process (block, gate, 1.0f - gate);
            gate = gate > 1.0f ? 0.0f : gate + 0.01f;
            benchmark::DoNotOptimize (block.data.getRawDataPointer());
        }
    }
} // namespace

BENCHMARK (MidiLearn_ProcessBlockOf64Controllers);
BENCHMARK (MidiOut_ProcessBothOutputsOnAllChannels);
