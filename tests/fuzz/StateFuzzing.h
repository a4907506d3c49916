#pragma once

#include "KWProcessor.h"
#include "KWSequencer.h"
#include "KWStateChunk.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

/** How deep the elements of a parsed chunk nest (the root alone is 1; text is no level). */
inline int nestingDepth (const juce::XmlElement& element)
{
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, nestingDepth (*child));

    return deepest + 1;
}

/** Whether every value the model took from a state lies in its range: levels 0..1, densities
    1..4, the loop range inside the sequence and agreeing with the play head, the MIDI-out
    ranges inside a data byte with the minimum at or below the maximum. */
inline bool modelIsInRange (KWProcessor& processor)
{
    for (auto* sequencer : { &processor.firstSequencer, &processor.secondSequencer })
    {
        for (int i = 0; i < KWSequencer::numSteps; ++i)
        {
            const auto level = sequencer->steps[(size_t) i]->getLevel();
            const auto density = sequencer->densitySteps[(size_t) i]->getDensity();

            if (! (level >= 0.0f && level <= 1.0f) || density < 1 || density > 4)
                return false;
        }

        if (sequencer->rangeStart.load() >= KWSequencer::numSteps || sequencer->rangeEnd.load() >= KWSequencer::numSteps)
            return false;
    }

    const auto& first = processor.firstSequencer;
    const auto range = processor.playhead.getRange();

    if (range.getStart() != (double) first.rangeStart.load()
        || range.getEnd() != (double) juce::jmax (first.rangeStart.load(), first.rangeEnd.load()))
        return false;

    const auto& midiOut = processor.manager.midiOut;

    for (const auto& [minimum, maximum] : { std::pair (midiOut.minRange1.load(), midiOut.maxRange1.load()),
                                            std::pair (midiOut.minRange2.load(), midiOut.maxRange2.load()) })
        if (minimum < 0 || maximum > 127 || minimum > maximum)
            return false;

    return true;
}

/** One round of what a host does with state: restore the given bytes, save, and restore
    what was saved. Returns false when a chunk that was read nests deeper than the reader
    allows (its shape check missed something), or when the saved chunk is one this system
    refuses to load, or when the model took a value outside its range: the outcomes besides a
    crash that count as failures. */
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

    if (! modelIsInRange (processor))
        return false;

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (KWStateChunk::read (saved.getData(), (int) saved.getSize()) == nullptr)
        return false;

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return true;
}
