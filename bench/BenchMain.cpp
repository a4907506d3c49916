#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// JUCE must be up (message manager, fonts, image formats) for anything the plug-in does,
// so the benchmarks run inside a GUI initialiser like the tests.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
