#include "KWMidiOut.h"
#include "KWStateValues.h"

#include <cstring>

namespace
{
const juce::Identifier midiOutActive1Key ("midiOutActive1");
const juce::Identifier midiOutActive2Key ("midiOutActive2");
const juce::Identifier midiOutChannel1Key ("midiOutChannel1");
const juce::Identifier midiOutChannel2Key ("midiOutChannel2");
const juce::Identifier ccOut1Key ("ccOut1");
const juce::Identifier ccOut2Key ("ccOut2");
const juce::Identifier minRange1Key ("minRange1");
const juce::Identifier maxRange1Key ("maxRange1");
const juce::Identifier minRange2Key ("minRange2");
const juce::Identifier maxRange2Key ("maxRange2");

// One output sends at most sixteen messages of three bytes each; the buffer also keeps a
// sample position and a size per message.
constexpr int recordSize = 3 + (int) sizeof (std::int32_t) + (int) sizeof (std::uint16_t);
constexpr int bytesPerBlock = 2 * 16 * recordSize;

/** A range bound from a host state may hold any int; anything outside a MIDI data byte
    would overflow the bound pushed beside it and the value computed from both. */
int clampToDataByte (int value) noexcept
{
    return juce::jlimit (0, 127, value);
}

template <typename T>
bool store (std::atomic<T>& member, T value) noexcept
{
    return member.exchange (value) != value;
}
} // namespace

KWMidiOut::KWMidiOut (KWMessageQueue* queue)
    : listeners (queue)
{
    outputBuffer.ensureSize ((size_t) bytesPerBlock);
}

KWMidiOut::~KWMidiOut() = default;

//==============================================================================
void KWMidiOut::setOutActive1 (bool shouldSend)
{
    if (store (outActive1, shouldSend))
        listeners.call ([this] (Listener& l) { l.outActive1Changed (outActive1.load()); });
}

void KWMidiOut::setOutActive2 (bool shouldSend)
{
    if (store (outActive2, shouldSend))
        listeners.call ([this] (Listener& l) { l.outActive2Changed (outActive2.load()); });
}

void KWMidiOut::setMidiChannelOut1 (std::uint8_t channel)
{
    if (store (midiChannelOut1, channel))
        listeners.call ([this] (Listener& l) { l.midiChannelOut1Changed (midiChannelOut1.load()); });
}

void KWMidiOut::setMidiChannelOut2 (std::uint8_t channel)
{
    if (store (midiChannelOut2, channel))
        listeners.call ([this] (Listener& l) { l.midiChannelOut2Changed (midiChannelOut2.load()); });
}

void KWMidiOut::setCCOut1 (std::uint8_t controller)
{
    if (store (ccOut1, controller))
        listeners.call ([this] (Listener& l) { l.ccOut1Changed (ccOut1.load()); });
}

void KWMidiOut::setCCOut2 (std::uint8_t controller)
{
    if (store (ccOut2, controller))
        listeners.call ([this] (Listener& l) { l.ccOut2Changed (ccOut2.load()); });
}

void KWMidiOut::setMinRange1 (int value)
{
    value = clampToDataByte (value);

    if (! store (minRange1, value))
        return;

    if (value > maxRange1.load())
        setMaxRange1 (value + 1); // 128 comes back as 127: the range closes at the top

    listeners.call ([this] (Listener& l) { l.minRange1Changed (minRange1.load()); });
}

void KWMidiOut::setMaxRange1 (int value)
{
    value = clampToDataByte (value);

    if (! store (maxRange1, value))
        return;

    if (value < minRange1.load())
        setMinRange1 (value - 1); // -1 comes back as 0

    listeners.call ([this] (Listener& l) { l.maxRange1Changed (maxRange1.load()); });
}

void KWMidiOut::setMinRange2 (int value)
{
    value = clampToDataByte (value);

    if (! store (minRange2, value))
        return;

    if (value > maxRange2.load())
        setMaxRange2 (value + 1); // 128 comes back as 127: the range closes at the top

    listeners.call ([this] (Listener& l) { l.minRange2Changed (minRange2.load()); });
}

void KWMidiOut::setMaxRange2 (int value)
{
    value = clampToDataByte (value);

    if (! store (maxRange2, value))
        return;

    if (value < minRange2.load())
        setMinRange2 (value - 1); // -1 comes back as 0

    listeners.call ([this] (Listener& l) { l.maxRange2Changed (maxRange2.load()); });
}

void KWMidiOut::setResetRange1()
{
    minRange1 = 0;
    maxRange1 = 127;
    listeners.call ([this] (Listener& l) { l.minRange1Changed (minRange1.load()); });
    listeners.call ([this] (Listener& l) { l.maxRange1Changed (maxRange1.load()); });
}

void KWMidiOut::setResetRange2()
{
    minRange2 = 0;
    maxRange2 = 127;
    listeners.call ([this] (Listener& l) { l.minRange2Changed (minRange2.load()); });
    listeners.call ([this] (Listener& l) { l.maxRange2Changed (maxRange2.load()); });
}

//==============================================================================
int KWMidiOut::valueForGate (int minimum, int maximum, float gate) noexcept
{
    const auto value = (float) minimum + (float) (maximum - minimum) * gate;

    // A gain that is not a number, or one outside 0..1, must not reach the conversion; what
    // goes on the wire is always a data byte.
    if (! (value > 0.0f))
        return 0;

    return value >= 127.0f ? 127 : (int) value;
}

int KWMidiOut::writeMessages (bool active, std::uint8_t channel, std::uint8_t controller, int value,
                              std::uint8_t* destination) noexcept
{
    if (! active)
        return 0;

    int written = 0;

    auto write = [&] (int ch)
    {
        const std::int32_t samplePosition = 0;
        const std::uint16_t size = 3;
        auto* record = destination + written;
        std::memcpy (record, &samplePosition, sizeof (samplePosition));
        std::memcpy (record + sizeof (samplePosition), &size, sizeof (size));
        record[6] = (std::uint8_t) (0xb0 + ch - 1);
        record[7] = (std::uint8_t) (controller & 0x7f);
        record[8] = (std::uint8_t) value;
        written += recordSize;
    };

    if (channel == 0)
    {
        for (int ch = 1; ch <= 16; ++ch)
            write (ch);
    }
    else
    {
        write (juce::jmin ((int) channel, 16));
    }

    return written;
}

void KWMidiOut::process (juce::MidiBuffer& midiMessages, float gate1, float gate2)
{
    midiMessages.clear();

    const bool active1 = outActive1.load();
    const bool active2 = outActive2.load();

    if (! (active1 || active2))
        return;

    outputBuffer.clear();

    // The block's buffer and this one take turns; each grows once, the first time it carries
    // messages, and never again.
    outputBuffer.ensureSize ((size_t) bytesPerBlock);

    // The toolkit's addEvent looks for its insertion point from the start of the buffer for
    // every message, so an output on all sixteen channels cost more than the rest of a small
    // block. Every message here goes at sample 0, after the ones before it, so the records are
    // appended to the buffer's storage in one go, in the buffer's own layout: sample position,
    // size, bytes. MidiOutTests compares the result with what addEvent builds.
    std::uint8_t records[bytesPerBlock];
    int numBytes = writeMessages (active1, midiChannelOut1.load(), ccOut1.load(),
                                  valueForGate (minRange1.load(), maxRange1.load(), gate1), records);
    numBytes += writeMessages (active2, midiChannelOut2.load(), ccOut2.load(),
                               valueForGate (minRange2.load(), maxRange2.load(), gate2), records + numBytes);

    outputBuffer.data.addArray (static_cast<const std::uint8_t*> (records), numBytes);
    outputBuffer.swapWith (midiMessages);
}

//==============================================================================
void KWMidiOut::saveState (juce::ValueTree& tree) const
{
    tree.setProperty (midiOutActive1Key, outActive1.load(), nullptr);
    tree.setProperty (midiOutActive2Key, outActive2.load(), nullptr);
    tree.setProperty (midiOutChannel1Key, (int) midiChannelOut1.load(), nullptr);
    tree.setProperty (midiOutChannel2Key, (int) midiChannelOut2.load(), nullptr);
    tree.setProperty (ccOut1Key, (int) ccOut1.load(), nullptr);
    tree.setProperty (ccOut2Key, (int) ccOut2.load(), nullptr);
    tree.setProperty (minRange1Key, minRange1.load(), nullptr);
    tree.setProperty (maxRange1Key, maxRange1.load(), nullptr);
    tree.setProperty (minRange2Key, minRange2.load(), nullptr);
    tree.setProperty (maxRange2Key, maxRange2.load(), nullptr);
}

void KWMidiOut::loadState (const juce::ValueTree& tree)
{
    setOutActive1 ((bool) tree.getProperty (midiOutActive1Key, false));
    setOutActive2 ((bool) tree.getProperty (midiOutActive2Key, false));
    using KWStateValues::readInt;

    // Channel 0 is all sixteen; anything a damaged state holds beyond a bound takes the bound.
    setMidiChannelOut1 ((std::uint8_t) readInt (tree[midiOutChannel1Key], 0, 16, 0));
    setMidiChannelOut2 ((std::uint8_t) readInt (tree[midiOutChannel2Key], 0, 16, 0));
    setCCOut1 ((std::uint8_t) readInt (tree[ccOut1Key], 0, 127, 0));
    setCCOut2 ((std::uint8_t) readInt (tree[ccOut2Key], 0, 127, 0));
    setMinRange1 (readInt (tree[minRange1Key], 0, 127, 0));
    setMaxRange1 (readInt (tree[maxRange1Key], 0, 127, 0));
    setMinRange2 (readInt (tree[minRange2Key], 0, 127, 0));
    setMaxRange2 (readInt (tree[maxRange2Key], 0, 127, 0));
}
