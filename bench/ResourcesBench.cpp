#include <benchmark/benchmark.h>

#include "KWLookAndFeel.h"
#include "KWResources.h"

#include <BinaryData.h>

// The first editor to open builds the shared drawables and the display font; that cost is paid
// on the message thread while the host waits for the window, so it has to stay small.

namespace
{
    // The process's one real first build: a single timed run, before anything else touched it.
    void KWResources_FirstGetInstance (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (&KWResources::getInstance());
    }

    // The same work the first build does, repeatable: every embedded image parsed to a drawable.
    void KWResources_ParseEveryImage (benchmark::State& state)
    {
        int images = 0;

        for (auto _ : state)
        {
            images = 0;

            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            {
                if (! juce::String (BinaryData::namedResourceList[i]).endsWith ("_svg"))
                    continue;

                int size = 0;
                auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
                benchmark::DoNotOptimize (juce::Drawable::createFromImageData (data, (size_t) size));
                ++images;
            }
        }

        state.counters["images"] = images;
    }

    void KWResources_MakeDisplayTypeface (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (juce::Typeface::createSystemTypefaceFor (BinaryData::LeagueSpartanBold_otf,
                                                                               (size_t) BinaryData::LeagueSpartanBold_otfSize));
    }

    void KWResources_GetCustomFont (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (getCustomFont (14.0f, 0.1f));
    }
}

BENCHMARK (KWResources_FirstGetInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (KWResources_ParseEveryImage)->Unit (benchmark::kMillisecond);
BENCHMARK (KWResources_MakeDisplayTypeface)->Unit (benchmark::kMicrosecond);
BENCHMARK (KWResources_GetCustomFont);
