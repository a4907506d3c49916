#include "KWPlayhead.h"
#include "KWProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/** The whole sample a quarter-note position lies on. Hosts work the quarter notes out from a
    whole sample (JUCE's VST3 wrapper reports a pre-roll's negative positions only this way),
    and the product can miss it by a rounding error: 2999.9999999 must give 3000, or every
    sample of the block is gated one position early and the sample at 0 of a pre-roll passes
    ungated. Only positions truly between two samples are floored. */
std::int64_t samplesFromQuarterNotes (double samples)
{
    const auto nearest = std::round (samples);
    const auto tolerance = 64.0 * std::numeric_limits<double>::epsilon() * std::max (1.0, std::abs (samples));

    return (std::int64_t) (std::abs (samples - nearest) <= tolerance ? nearest : std::floor (samples));
}

bool runsStandalone (const KWProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
        || juce::JUCEApplicationBase::isStandaloneApp();
}
} // namespace

KWPlayhead::KWPlayhead (KWProcessor* owner)
    : processor (owner),
      syncToHost (! runsStandalone (*owner)),
      range (packRange ({ 0.0, 1.0 })),
      listeners (&owner->manager.messageQueue)
{
}

void KWPlayhead::setPlaying (bool shouldPlay)
{
    // The audio callback calls this every block; the lock is only worth taking for a change.
    if (shouldPlay == playing.load())
        return;

    {
        const juce::ScopedLock sl (processor->getCallbackLock());

        if (shouldPlay == playing.load())
            return;

        if (shouldPlay && ! syncToHost)
            position = 0;

        playing = shouldPlay;
        recalculate();
    }

    // Outside the callback lock: see the lock order in the header.
    listeners.call ([shouldPlay] (Listener& l) { l.playingChanged (shouldPlay); });
}

void KWPlayhead::setTempo (double newBpm)
{
    if (newBpm == bpm.load())
        return;

    if (! (std::isfinite (newBpm) && newBpm > 0.0))
        return;

    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        const auto oldBpm = bpm.load();

        if (! syncToHost)
            position = (std::int64_t) std::floor ((double) position.load() * oldBpm / newBpm);

        bpm = newBpm;
        recalculate();
    }

    // Outside the callback lock: see the lock order in the header.
    listeners.call ([this] (Listener& l) { l.tempoChanged (bpm.load()); });
}

void KWPlayhead::setQuantization (KWNoteLength newQuantization)
{
    const auto newIndex = (int) newQuantization;

    if (newQuantization == quantization.load() || newIndex < 0 || newIndex >= numNoteLengths)
        return;

    const juce::ScopedLock sl (processor->getCallbackLock());
    const auto oldIndex = (int) quantization.load();

    if (! syncToHost)
        position = (std::int64_t) std::floor ((double) position.load()
                                               * noteLengthFractions[(size_t) newIndex]
                                               / noteLengthFractions[(size_t) oldIndex]);

    quantization = newQuantization;
    recalculate();
}

void KWPlayhead::setRange (const juce::Range<double>& steps)
{
    const auto packed = packRange (steps);

    if (range.exchange (packed) == packed)
        return;

    listeners.call ([this] (Listener& l)
    {
        const auto current = getRange();
        l.rangeChanged (current);
    });
}

juce::Range<double> KWPlayhead::getRange() const noexcept
{
    return unpackRange (range.load());
}

void KWPlayhead::recalculate()
{
    const auto wholeNote = 240.0 / bpm.load() * sampleRate.load();
    const auto step = noteLengthFractions[(size_t) quantization.load()] * wholeNote;

    samplesPerWholeNote = wholeNote;
    samplesPerQuarterNote = wholeNote * 0.25;
    stepLength = step;
    cycleLength = step * 64.0;
}

void KWPlayhead::setSampleRate (double newSampleRate)
{
    const juce::ScopedLock sl (processor->getCallbackLock());

    if (sampleRate.exchange (newSampleRate) != newSampleRate)
        recalculate();
}

void KWPlayhead::syncWithHost (juce::AudioPlayHead* hostPlayHead)
{
    juce::AudioPlayHead::PositionInfo info;

    if (hostPlayHead != nullptr)
        if (auto hostInfo = hostPlayHead->getPosition())
            info = *hostInfo;

    setPlaying (info.getIsPlaying());
    setTempo (info.getBpm().orFallback (120.0));

    const auto timeInSamples = info.getTimeInSamples().orFallback (0);
    const auto ppq = info.getPpqPosition().orFallback (0.0);

    std::int64_t newPosition = 0;

    if (timeInSamples != 0)
        newPosition = timeInSamples;
    else if (ppq != 0.0)
        newPosition = samplesFromQuarterNotes (ppq * samplesPerQuarterNote.load());

    // Only the audio thread writes the position here; readers need no ordering beyond release.
    position.store (newPosition, std::memory_order_release);
}

std::uint64_t KWPlayhead::packRange (const juce::Range<double>& r) noexcept
{
    const float ends[2] = { (float) r.getStart(), (float) r.getEnd() };
    std::uint64_t packed;
    std::memcpy (&packed, ends, sizeof (packed));
    return packed;
}

juce::Range<double> KWPlayhead::unpackRange (std::uint64_t packed) noexcept
{
    float ends[2];
    std::memcpy (ends, &packed, sizeof (ends));
    return { (double) ends[0], (double) ends[1] };
}
