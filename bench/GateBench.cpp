#include "KWGateEngine.h"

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

struct BusyPattern : public KWGateEngine::Pattern
{
    BusyPattern()
    {
        juce::Random random (7);

        for (int seq = 0; seq < 2; ++seq)
        {
            for (int step = 0; step < 64; ++step)
            {
                levels[seq][step] = random.nextFloat();
                densities[seq][step] = 2 + random.nextInt (3);
            }
        }
    }

    float getLevel (int sequence, int step) const noexcept override { return levels[sequence][step]; }
    int getDensity (int sequence, int step) const noexcept override { return densities[sequence][step]; }

    float levels[2][64];
    int densities[2][64];
};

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

/** The engine with the same copy and mix around it. */
struct EngineLoop
{
    EngineLoop()
    {
        fillInput (input);
        settings.stepLength = 240.0 / 120.0 * sampleRate / 16.0;
        settings.cycleLength = settings.stepLength * 64.0;
        settings.rangeStart = 0;
        settings.rangeEnd = 31;
        settings.motion = KWMotion::pingPong;
        settings.shuffle = 0.5f;
        settings.smoother = 0.5f;
        settings.stereo = true;
        engine.prepare (blockSize);
    }

    void run()
    {
        buffer.makeCopyOf (input, true);

        for (int ch = 0; ch < numChannels; ++ch)
            wet.copyFrom (ch, 0, buffer, ch, 0, blockSize);

        engine.process (settings, pattern, wet.getArrayOfWritePointers(), numChannels, blockSize);
        settings.position += blockSize;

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
    BusyPattern pattern;
    KWGateEngine engine;
    KWGateEngine::BlockSettings settings;
    float previousWet = dryWet;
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
BENCHMARK (perFrame<EngineLoop>)->Name ("Gate/EngineBlock");
BENCHMARK (ratioToFloor<EngineLoop>)->Name ("Gate/EngineBlockToFloorRatio");
