#pragma once

#include "KWIdentifiers.h"
#include "KWListenerList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

class KWProcessor;

/** The processor's model of time: sample rate, tempo, transport, the note value of one step,
    the loop range and the running sample position, with the step lengths derived from them.

    In the plug-ins it follows the host's transport (syncWithHost, once per block); in the
    standalone program it runs on its own tempo and play button and the audio callback counts
    the position itself.

    Every value is an atomic, so the audio callback and the step grids' timer read them without
    a lock and never see a torn value. setPlaying, setTempo, setQuantization and setSampleRate
    take the processor's callback lock, so the audio callback never sees a half-updated set of
    lengths. That lock comes after the message queue's delivery lock (see
    KWMessageQueue::getDeliveryLock): they may be called while it is held, and they announce
    to their listeners (which may take it) only after letting the callback lock go.
*/
class KWPlayhead
{
public:
    explicit KWPlayhead (KWProcessor* processor);

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The transport started or stopped; carries the value it changed to. */
        virtual void playingChanged (bool) {}

        /** The tempo changed; carries the tempo current at delivery. */
        virtual void tempoChanged (double) {}

        /** The loop range changed; carries the range current at delivery. */
        virtual void rangeChanged (const juce::Range<double>&) {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Starts or stops the transport; a standalone start rewinds to 0. */
    void setPlaying (bool shouldPlay);

    /** Changes the tempo; the standalone transport keeps its position in the bar. Tempos that are
        not positive numbers (hosts report 0 when they know none) are ignored. */
    void setTempo (double newBpm);

    /** Changes the note value of one step; the standalone transport keeps its position counted
        in steps. Announces nothing: the sequence that calls it does. */
    void setQuantization (KWNoteLength newQuantization);

    /** Sets the loop range (first and last step, inclusive). Takes no lock. */
    void setRange (const juce::Range<double>& steps);

    /** The loop range, as one consistent pair. */
    juce::Range<double> getRange() const noexcept;

    /** Derives the step lengths from sample rate, tempo and note value. */
    void recalculate();

    /** Stores the rate the processor is prepared for. When it differs from the current one the
        step lengths are derived again at once, so a host that changes its rate while the
        transport runs does not get a gate at the old rate's tempo. */
    void setSampleRate (double newSampleRate);

    /** Reads the host's transport at the start of a block: playing flag, tempo and sample
        position, with the toolkit's defaults (120 BPM, stopped, position 0) for what the host
        does not give, and when there is no host play head at all. Audio thread, plug-ins only. */
    void syncWithHost (juce::AudioPlayHead* hostPlayHead);

    //==============================================================================
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<std::int64_t> position { 0 };
    std::atomic<double> samplesPerWholeNote { 0.0 };
    std::atomic<double> samplesPerQuarterNote { 0.0 };
    std::atomic<double> stepLength { 0.0 };
    std::atomic<double> cycleLength { 0.0 };
    std::atomic<double> currentStep { 0.0 };
    KWProcessor* const processor;
    const bool syncToHost;
    std::atomic<bool> playing { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<KWNoteLength> quantization { KWNoteLength::sixteenth };

private:
    // Both ends in one word so that no reader sees the start of one range with the end of
    // another. Steps are whole numbers well inside float's exact range.
    static std::uint64_t packRange (const juce::Range<double>&) noexcept;
    static juce::Range<double> unpackRange (std::uint64_t) noexcept;

    std::atomic<std::uint64_t> range;

public:
    KWListenerList<Listener> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE (KWPlayhead)
};
