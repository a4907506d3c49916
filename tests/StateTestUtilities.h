#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

/** Helpers for tests that build and inspect host state chunks. */
namespace StateTestUtilities
{
/** A chunk in the host layout around the given bytes of XML text. */
inline juce::MemoryBlock chunkFromBytes (const void* text, size_t numBytes)
{
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) numBytes);
    out.write (text, numBytes);
    out.writeByte (0);
    out.flush();
    return chunk;
}

inline juce::MemoryBlock chunkFromText (const juce::String& text)
{
    return chunkFromBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

inline void loadChunk (juce::AudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

/** The XML text of a chunk, as counted by its length field. */
inline juce::String chunkText (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    return juce::String::fromUTF8 (bytes + 8, length);
}
} // namespace StateTestUtilities
