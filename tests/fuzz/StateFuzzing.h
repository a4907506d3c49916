#pragma once

#include "KWProcessor.h"
#include "KWStateChunk.h"

#include <cstddef>
#include <cstdint>

/** One round of what a host does with state: restore the given bytes, save, and restore
    what was saved. Returns false when the saved chunk is one this system refuses to load,
    the one outcome besides a crash that counts as a failure. */
inline bool exerciseStateChunk (KWProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto clampedSize = (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max());
    processor.setStateInformation (data, clampedSize);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (KWStateChunk::read (saved.getData(), (int) saved.getSize()) == nullptr)
        return false;

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return true;
}
