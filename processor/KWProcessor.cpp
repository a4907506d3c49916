#include "KWProcessor.h"
#include "KWEditor.h"

#include <cmath>
#include <limits>

namespace
{
/** The two sequences as the gate engine reads them: straight from the steps' lock-free
    values, level and density of the step being played. */
class SequencerPattern final : public KWGateEngine::Pattern
{
public:
    SequencerPattern (const KWSequencer& first, const KWSequencer& second) noexcept
        : sequences { &first, &second }
    {
    }

    float getLevel (int sequence, int step) const noexcept override
    {
        return sequences[sequence]->steps[(size_t) step]->getLevel();
    }

    int getDensity (int sequence, int step) const noexcept override
    {
        return sequences[sequence]->densitySteps[(size_t) step]->getDensity();
    }

private:
    const KWSequencer* sequences[2];
};

/** A mix amount as the callback uses it: 0 to 1, whatever a broken preset or host put there. */
float mixAmount (float amount, float fallback) noexcept
{
    return std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : fallback;
}

/** out = out * dry gain + wet * wet gain, each gain going linearly from its first to its last
    value over the block (sample j gets g0 + j * (g1 - g0) / n). A constant gain of 0 drops its
    part entirely; wet may be null (a channel with no wet counterpart). */
void mixChannel (float* out, const float* wet, int n, float dry0, float dry1, float wet0, float wet1) noexcept
{
    if (dry0 == dry1 && wet0 == wet1)
    {
        if (wet == nullptr || wet0 == 0.0f)
        {
            if (dry0 == 0.0f)
                juce::FloatVectorOperations::clear (out, n);
            else if (dry0 != 1.0f)
                juce::FloatVectorOperations::multiply (out, dry0, n);
        }
        else if (dry0 == 0.0f)
        {
            for (int j = 0; j < n; ++j)
                out[j] = wet[j] * wet0;
        }
        else
        {
            for (int j = 0; j < n; ++j)
                out[j] = out[j] * dry0 + wet[j] * wet0;
        }

        return;
    }

    const float dryStep = (dry1 - dry0) / (float) n;
    const float wetStep = (wet1 - wet0) / (float) n;

    for (int j = 0; j < n; ++j)
    {
        auto sample = out[j] * (dry0 + (float) j * dryStep);

        if (wet != nullptr)
            sample += wet[j] * (wet0 + (float) j * wetStep);

        out[j] = sample;
    }
}

/** Whatever reached the block (a broken input, an overflow), no infinity and no NaN leaves it. */
void replaceNonFinite (float* samples, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const auto x = samples[j];
        samples[j] = std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
    }
}
} // namespace

KWProcessor::KWProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      manager (this, &playhead, &firstSequencer, &secondSequencer),
      playhead (this),
      firstSequencer (&manager, 0),
      secondSequencer (&manager, 1),
      volume (manager.volume.get())
{
}

KWProcessor::~KWProcessor() = default;

const juce::String KWProcessor::getName() const { return "Morvane"; }

void KWProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    playhead.setSampleRate (sampleRate);
    gateEngine.prepare (samplesPerBlock);
    wetBuffer.setSize (getTotalNumOutputChannels(), samplesPerBlock);
}

void KWProcessor::releaseResources() {}

void KWProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    if (playhead.syncToHost)
        playhead.syncWithHost (getPlayHead());

    // The wet copy. Its storage only grows: a block larger than prepared for reallocates once.
    const int numChannels = buffer.getNumChannels();
    wetBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        wetBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    // MIDI learn, not built yet: KWMidiLearnManager::processMidi (midiMessages) runs here, so
    // that its actions change the model before the rest of the block reads it.

    const bool stereo = volume->stereoMode;
    float wet = mixAmount (volume->dryWet, 1.0f);

    if (playhead.playing)
    {
        const auto range = playhead.getRange();

        KWGateEngine::BlockSettings settings;
        settings.position = playhead.position;
        settings.stepLength = playhead.stepLength;
        settings.cycleLength = playhead.cycleLength;
        settings.rangeStart = range.getStart();
        settings.rangeEnd = range.getEnd();
        settings.motion = firstSequencer.motion;
        settings.shuffle = firstSequencer.shuffle;
        settings.smoother = volume->smoother;
        settings.stereo = stereo;

        if (gateEngine.process (settings, SequencerPattern (firstSequencer, secondSequencer),
                                wetBuffer.getArrayOfWritePointers(), numChannels, numSamples))
            playhead.currentStep = gateEngine.playedStep;

        // The sequencers count their passes from the block's last loop step, before the direction.
        const auto lastLoopStep = (int) gateEngine.loopStep;
        firstSequencer.setCurrentStep (lastLoopStep);
        secondSequencer.setCurrentStep (lastLoopStep);
    }
    else
    {
        // The gate is closed while the transport stands; the gates keep their values.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (wetBuffer.getWritePointer (ch), numSamples);
    }

    if (! volume->isEffectApplied())
        wet = 0.0f;

    const int numWetChannels = juce::jmin (numChannels, getTotalNumOutputChannels());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        mixChannel (out, ch < numWetChannels ? wetBuffer.getReadPointer (ch) : nullptr, numSamples,
                    1.0f - previousWet, 1.0f - wet, previousWet, wet);
        replaceNonFinite (out, numSamples);
    }

    previousWet = wet;

    // MIDI output, not built yet: KWMidiOut::process (midiMessages, (float) gateEngine.gate1,
    // (float) gateEngine.gate2) replaces the block's MIDI here with the two gates' controller
    // messages. Until then the block's MIDI is emptied: incoming MIDI is never passed through.
    midiMessages.clear();

    if (! playhead.syncToHost)
        playhead.position += numSamples;
}

double KWProcessor::getTailLengthSeconds() const { return 0.0; }
bool KWProcessor::acceptsMidi() const { return true; }
bool KWProcessor::producesMidi() const { return true; }
bool KWProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KWProcessor::createEditor() { return new KWEditor (*this); }
bool KWProcessor::hasEditor() const { return true; }

int KWProcessor::getNumPrograms() { return 1; }
int KWProcessor::getCurrentProgram() { return 0; }
void KWProcessor::setCurrentProgram (int) {}
const juce::String KWProcessor::getProgramName (int) { return {}; }
void KWProcessor::changeProgramName (int, const juce::String&) {}

void KWProcessor::getStateInformation (juce::MemoryBlock&) {}
void KWProcessor::setStateInformation (const void*, int) {}

bool KWProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KWProcessor();
}
