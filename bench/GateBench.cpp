#include "KWProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>

// The cost of the gate for 48 kHz stereo in 512-sample blocks with a busy pattern (densities 2
// to 4, swing 0.5, ping-pong, stereo mode), against a floor loop that does only the work no gate
// can avoid: copy the block into the wet buffer, one gain per sample, and the dry/wet mix.
namespace
{
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double sampleRate = 48000.0;
constexpr float dryWet = 0.7f;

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
    FloorLoop()
    {
        fillInput (input);

        for (int i = 0; i < blockSize; ++i)
            gains[i] = 0.5f + 0.5f * std::sin ((float) i * 0.01f);
    }

    void run()
    {
        buffer.makeCopyOf (input, true);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            wet.copyFrom (ch, 0, buffer, ch, 0, blockSize);
            juce::FloatVectorOperations::multiply (wet.getWritePointer (ch), gains, blockSize);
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

    juce::AudioBuffer<float> input { numChannels, blockSize };
    juce::AudioBuffer<float> buffer { numChannels, blockSize };
    juce::AudioBuffer<float> wet { numChannels, blockSize };
    float gains[blockSize];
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

    ProcessBlockLoop()
    {
        fillInput (input);
        processor.setPlayHead (&host);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::Random random (7);

        for (auto* sequencer : { &processor.firstSequencer, &processor.secondSequencer })
        {
            for (int step = 0; step < 64; ++step)
            {
                sequencer->steps[(size_t) step]->setValue (random.nextFloat());
                sequencer->densitySteps[(size_t) step]->setDensity (2 + random.nextInt (3));
            }

            sequencer->setRange (0, 31);
            sequencer->setMotion (KWMotion::pingPong);
            sequencer->setShuffle (0.5f);
        }

        processor.volume->setStereoMode (true);
        processor.volume->setDryWet (dryWet);
        host.info.setIsPlaying (true);
        host.info.setBpm (120.0);
    }

    void run()
    {
        buffer.makeCopyOf (input, true);
        host.info.setTimeInSamples (position);
        processor.processBlock (buffer, midi);
        position += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    juce::AudioBuffer<float> input { numChannels, blockSize };
    juce::AudioBuffer<float> buffer { numChannels, blockSize };
    juce::MidiBuffer midi;
    Host host;
    KWProcessor processor;
    std::int64_t position = 0;
};

template <typename Loop>
void perFrame (benchmark::State& state)
{
    Loop loop;

    for (auto _ : state)
        loop.run();

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Both loops timed alternately in the same run, in batches of blocks, so that the ratio
    compares like with like (same machine state, same moment). */
template <typename Loop>
void ratioToFloor (benchmark::State& state)
{
    Loop loop;
    FloorLoop floor;
    constexpr int batch = 64;
    double loopSeconds = 0.0, floorSeconds = 0.0;
    std::int64_t frames = 0;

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
        frames += batch * blockSize;
    }

    state.counters["gate_ns_per_frame"] = loopSeconds * 1.0e9 / (double) frames;
    state.counters["floor_ns_per_frame"] = floorSeconds * 1.0e9 / (double) frames;
    state.counters["ratio"] = loopSeconds / floorSeconds;
}
} // namespace

BENCHMARK (perFrame<FloorLoop>)->Name ("Gate/FloorLoop");
BENCHMARK (perFrame<ProcessBlockLoop>)->Name ("Gate/ProcessBlock");
BENCHMARK (ratioToFloor<ProcessBlockLoop>)->Name ("Gate/ProcessBlockToFloorRatio");
