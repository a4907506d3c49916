#pragma once

#include "KWProcessor.h"
#include "KWStateChunk.h"

#include <cstddef>
#include <cstdint>
#include <limits>

/** How deep the elements of a parsed chunk nest (the root alone is 1; text is no level). */
inline int nestingDepth (const juce::XmlElement& element)
{
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, nestingDepth (*child));

    return deepest + 1;
}

/** One round of what a host does with state: restore the given bytes, save, and restore
    what was saved. Returns false when a chunk that was read nests deeper than the reader
    allows (its shape check missed something), or when the saved chunk is one this system
    refuses to load: the outcomes besides a crash that count as failures. */
inline bool exerciseStateChunk (KWProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto clampedSize = (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max());

    // As if the user did something between two restores: the undo history keeps its last
    // transactions only, instead of one that grows with every restored tree.
    processor.undoManager.beginNewTransaction();

    if (auto xml = KWStateChunk::read (data, clampedSize))
        if (nestingDepth (*xml) > KWStateChunk::maxNestingDepth)
            return false;

    processor.setStateInformation (data, clampedSize);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (KWStateChunk::read (saved.getData(), (int) saved.getSize()) == nullptr)
        return false;

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return true;
}
