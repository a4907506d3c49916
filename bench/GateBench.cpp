#include "KWProcessor.h"
#include "../tests/TestMessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <vector>

// The whole audio callback for 48 kHz stereo at the block sizes musicians record with (32 and
// 64 samples) and a mixing size (512), against a floor loop that does only the work no gate can
// avoid: copy the block into the wet buffer, one gain per sample, and the dry/wet mix. Small
// blocks show the callback's fixed cost per block; large ones its cost per sample.
//
// Two patterns: the one a new instance opens with, and a busy one (every density 4, swing,
// ping-pong, 1/64 notes at 174 BPM, both MIDI outputs on), where the gate changes most often.
namespace
{
constexpr int numChannels = 2;
constexpr double sampleRate = 48000.0;
constexpr float dryWet = 0.7f;

enum class Pattern { opening, busy };

void fillInput (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (3);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

/** Copy into the wet buffer, one gain per sample, and the ramped dry/wet mix. */
struct FloorLoop
{
    explicit FloorLoop (int size)
        : blockSize (size), input (numChannels, size), buffer (numChannels, size), wet (numChannels, size),
          gains ((size_t) size)
    {
        fillInput (input);

        for (int i = 0; i < blockSize; ++i)
            gains[(size_t) i] = 0.5f + 0.5f * std::sin ((float) i * 0.01f);
    }

    void run()
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            wet.copyFrom (ch, 0, buffer, ch, 0, blockSize);
            juce::FloatVectorOperations::multiply (wet.getWritePointer (ch), gains.data(), blockSize);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            buffer.applyGainRamp (ch, 0, blockSize, 1.0f - previousWet, 1.0f - dryWet);
            buffer.addFromWithRamp (ch, 0, wet.getReadPointer (ch), blockSize, previousWet, dryWet);
        }

        previousWet = dryWet;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const int blockSize;
    juce::AudioBuffer<float> input, buffer, wet;
    std::vector<float> gains;
    float previousWet = dryWet;
};

/** The processor's audio callback, driven by a host that plays on from block to block. */
struct ProcessBlockLoop
{
    struct Host : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    ProcessBlockLoop (int size, Pattern pattern)
        : blockSize (size), input (numChannels, size), buffer (numChannels, size)
    {
        fillInput (input);
        processor.setPlayHead (&host);
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (4096);
        double bpm = 120.0;

        if (pattern == Pattern::busy)
        {
            bpm = 174.0;
            juce::Random random (7);

            for (auto* sequencer : { &processor.firstSequencer, &processor.secondSequencer })
            {
                for (int step = 0; step < 64; ++step)
                {
                    sequencer->steps[(size_t) step]->setValue (random.nextFloat());
                    sequencer->densitySteps[(size_t) step]->setDensity (4);
                }

                sequencer->setRange (0, 31);
                sequencer->setMotion (KWMotion::pingPong);
                sequencer->setShuffle (0.5f);
            }

            processor.firstSequencer.setQuantization (KWNoteLength::sixtyFourth);
            processor.volume->setStereoMode (true);
            processor.volume->setDryWet (dryWet);
            processor.manager.midiOut.setOutActive1 (true);
            processor.manager.midiOut.setOutActive2 (true);
        }

        host.info.setIsPlaying (true);
        host.info.setBpm (bpm);

        // Whatever the setters handed to the message thread is done before timing starts.
        testing_support::runMessageLoop (20);
    }

    void run()
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);

        // The host hands in a block with no MIDI; what the plug-in sent last time is gone.
        midi.clear();
        host.info.setTimeInSamples (position);
        processor.processBlock (buffer, midi);
        position += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const int blockSize;
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
    Host host;
    KWProcessor processor;
    std::int64_t position = 0;
};

/** The callback and the floor timed alternately in the same run, in batches of blocks, so that
    the ratio compares like with like (same machine state, same moment). */
void processBlockAgainstFloor (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    ProcessBlockLoop loop (blockSize, (Pattern) state.range (1));
    FloorLoop floor (blockSize);
    const int batch = juce::jmax (1, 8192 / blockSize);
    double loopSeconds = 0.0, floorSeconds = 0.0;
    std::int64_t blocks = 0;

    using Clock = std::chrono::steady_clock;

    for (auto _ : state)
    {
        auto t0 = Clock::now();

        for (int b = 0; b < batch; ++b)
            loop.run();

        auto t1 = Clock::now();

        for (int b = 0; b < batch; ++b)
            floor.run();

        auto t2 = Clock::now();
        loopSeconds += std::chrono::duration<double> (t1 - t0).count();
        floorSeconds += std::chrono::duration<double> (t2 - t1).count();
        blocks += batch;
    }

    state.counters["block_ns"] = loopSeconds * 1.0e9 / (double) blocks;
    state.counters["floor_block_ns"] = floorSeconds * 1.0e9 / (double) blocks;
    state.counters["ratio"] = loopSeconds / floorSeconds;
}
} // namespace

BENCHMARK (processBlockAgainstFloor)
    ->Name ("Gate/ProcessBlockAgainstFloor")
    ->ArgNames ({ "block", "busy" })
    ->ArgsProduct ({ { 32, 64, 512 }, { (int) Pattern::opening, (int) Pattern::busy } });
