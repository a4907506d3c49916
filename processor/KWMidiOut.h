#pragma once

#include "KWListenerList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>

class KWMessageQueue;

/** Sends the two gate envelopes out of the plug-in as MIDI controller messages, so that other
    instruments and effects can follow the pattern. Output 1 follows the first sequence, output 2
    the second; each has an on/off switch, a channel (0 meaning all sixteen), a controller number
    and the values sent for a closed and a fully open gate.

    The audio callback reads the settings once per block without a lock, so they are atomics; the
    setters run on the message thread or wherever the host restores its state, and every
    announcement reads the value current at delivery.
*/
class KWMidiOut
{
public:
    explicit KWMidiOut (KWMessageQueue* queue);
    ~KWMidiOut();

    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void outActive1Changed (bool) {}
        virtual void outActive2Changed (bool) {}
        virtual void midiChannelOut1Changed (std::uint8_t) {}
        virtual void midiChannelOut2Changed (std::uint8_t) {}
        virtual void ccOut1Changed (std::uint8_t) {}
        virtual void ccOut2Changed (std::uint8_t) {}
        virtual void minRange1Changed (int) {}
        virtual void maxRange1Changed (int) {}
        virtual void minRange2Changed (int) {}
        virtual void maxRange2Changed (int) {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // Each setter ignores a value equal to the current one; none of them saves the state.
    void setOutActive1 (bool shouldSend);
    void setOutActive2 (bool shouldSend);
    void setMidiChannelOut1 (std::uint8_t channel);
    void setMidiChannelOut2 (std::uint8_t channel);
    void setCCOut1 (std::uint8_t controller);
    void setCCOut2 (std::uint8_t controller);

    /** Takes the value limited to 0..127. A minimum above the maximum pushes the maximum to
        minimum + 1 (announced first; 127 at most). */
    void setMinRange1 (int value);

    /** Takes the value limited to 0..127. A maximum below the minimum pushes the minimum to
        maximum - 1 (announced first; 0 at least). */
    void setMaxRange1 (int value);

    void setMinRange2 (int value);
    void setMaxRange2 (int value);

    /** Back to 0..127, announcing both ends even when they were already there. */
    void setResetRange1();
    void setResetRange2();

    /** Replaces the block's MIDI with the controller messages of the active outputs, for the two
        gains (0..1) as they stand after the block. Incoming MIDI is dropped. Audio thread; makes
        no allocation once the block's buffer and the spare one have grown to hold 32 messages. */
    void process (juce::MidiBuffer& midiMessages, float gate1, float gate2);

    /** Writes the ten settings into the tree, without undo. */
    void saveState (juce::ValueTree& tree) const;

    /** Hands the ten settings of the tree to their setters, so every change is announced;
        a missing key reads as false or 0. */
    void loadState (const juce::ValueTree& tree);

    /** The controller value sent for a gain with the given range: the truncated point on the
        range, kept to a MIDI data byte (0..127) even when a pushed bound lies outside it. */
    static int valueForGate (int minimum, int maximum, float gate) noexcept;

    //==============================================================================
    std::atomic<bool> outActive1 { false };
    std::atomic<bool> outActive2 { false };
    std::atomic<std::uint8_t> midiChannelOut1 { 0 };
    std::atomic<std::uint8_t> midiChannelOut2 { 0 };
    std::atomic<std::uint8_t> ccOut1 { 2 };
    std::atomic<std::uint8_t> ccOut2 { 3 };
    std::atomic<int> minRange1 { 0 };
    std::atomic<int> maxRange1 { 127 };
    std::atomic<int> minRange2 { 0 };
    std::atomic<int> maxRange2 { 127 };
    juce::MidiBuffer outputBuffer;
    KWListenerList<Listener> listeners;

private:
    /** Writes an output's messages, in the block buffer's layout, and returns their size. */
    static int writeMessages (bool active, std::uint8_t channel, std::uint8_t controller, int value,
                              std::uint8_t* destination) noexcept;

    JUCE_DECLARE_NON_COPYABLE (KWMidiOut)
};
