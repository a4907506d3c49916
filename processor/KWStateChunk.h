#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The bytes a host keeps for one instance: the mark 56 43 32 21, a little-endian 32-bit
    count N, N bytes of the state tree as one line of UTF-8 XML, then a zero byte.

    This is the layout of juce::AudioProcessor::copyXmlToBinary and getXmlFromBinary, so
    chunks move freely between the two. Reading is hardened against whatever a host or a
    damaged project hands over: it never reads outside the block, never crashes or hangs on
    the XML text, and its memory stays proportional to the block's size. */
struct KWStateChunk
{
    /** The mark at the start of every chunk, as a little-endian 32-bit number. */
    static constexpr juce::uint32 mark = 0x21324356;

    /** Deepest element nesting a chunk may hold. The state tree itself is three levels deep;
        the bound keeps the recursive XML reader and the trees built from it far from the end
        of any host thread's stack. */
    static constexpr int maxNestingDepth = 64;

    /** Writes the chunk for an element, replacing the block's content. */
    static void write (const juce::XmlElement& xml, juce::MemoryBlock& destination);

    /** Returns the chunk's XML element, or nullptr when the block is refused: shorter than
        9 bytes, without the mark, with a length field of 0 or less (read as signed), or
        with text that does not parse. A length larger than the block is cut to it. Element
        names beyond ASCII (user presets saved by earlier builds) are read under their stored
        ASCII names (KWPresetsFile::withStoredElementNames), in every locale. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** True when the text is XML whose structure the toolkit's reader follows safely: one
        root element nested at most maxNestingDepth deep, no document type declaration (it
        could pull in entities or files), no processing instruction inside an element, only
        the five predefined and numeric character references, and not so many references in
        attribute values that reading them turns slow. Anything else is refused unparsed. */
    static bool isSafeToParse (const juce::String& xmlText);
};
