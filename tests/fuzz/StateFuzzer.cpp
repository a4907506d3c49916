// libFuzzer entry point: feeds arbitrary bytes to the processor's state restore.
// Built by tools/fuzz-state.sh (clang, -DMORVANE_FUZZ=ON).

#include "StateFuzzing.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
struct FuzzHost
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KWProcessor processor;
};

FuzzHost& fuzzHost()
{
    // One processor for the whole run, as a host restores state many times into one instance.
    static FuzzHost host;
    return host;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! exerciseStateChunk (fuzzHost().processor, data, size))
        std::abort();

    return 0;
}
