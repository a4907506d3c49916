#include <benchmark/benchmark.h>

#include "KWProcessor.h"

// Every instance looks for changes of its own state four times a second (KWStateWatcher::tickMs)
// on the message thread, and a host thread that cannot reach the message thread saves from the
// published copy.

namespace
{
    void StateWatcher_LookWithNothingChanged (benchmark::State& state)
    {
        KWProcessor processor;

        for (auto _ : state)
            processor.stateWatcher.checkForChanges();
    }

    void StateWatcher_LookAfterAnEdit (benchmark::State& state)
    {
        KWProcessor processor;
        int density = 1;

        for (auto _ : state)
        {
            density = density % 4 + 1;
            processor.firstSequencer.densitySteps[5]->setDensity (density);
            processor.stateWatcher.checkForChanges();
        }
    }

    void StateWatcher_SaveFromThePublishedState (benchmark::State& state)
    {
        KWProcessor processor;
        juce::MemoryBlock chunk;

        for (auto _ : state)
        {
            processor.stateWatcher.writeLatest (chunk);
            benchmark::DoNotOptimize (chunk.getData());
        }
    }
}

BENCHMARK (StateWatcher_LookWithNothingChanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (StateWatcher_LookAfterAnEdit)->Unit (benchmark::kMicrosecond);
BENCHMARK (StateWatcher_SaveFromThePublishedState)->Unit (benchmark::kMicrosecond);
