#pragma once

#include "KWIdentifiers.h"

#include <cstdint>
#include <vector>

/** The gate: for every sample, which step of the loop range plays (cycle position, swing,
    loop, play direction), how its density cuts it, and the smoothed gain that opens and
    closes the wet copy of the signal.

    The result is defined sample by sample from the absolute transport position, in double
    precision. Evaluating that definition for every sample costs five floating remainders per
    sample, so the engine works in runs instead: at the start of a run it evaluates the
    definition once, then finds the exact sample at which any of its decisions (cycle step,
    loop step, density phase) changes next. Inside a run the target gains are constant, so
    the one-pole smoothing has the closed form T + (g - T) * (1 - k)^j, which vectorises. Each
    decision is found by re-evaluating the same expressions on the exact remainders, so the
    runs give the same steps and gate edges as the per-sample definition, including at
    fractional step lengths, swing offsets and negative (pre-roll) positions. Settings that
    make that search unsafe (absurd tempos, non-finite lengths, broken ranges) fall back to
    the per-sample evaluation, which is guarded against non-finite values.

    No GUI types, no model types: the processor hands it the block settings and a view of
    the two patterns. Real-time safe: process() neither allocates nor locks.
*/
class KWGateEngine
{
public:
    /** Where the engine reads the two patterns. Sequence 0 or 1, step 0 to 63. */
    class Pattern
    {
    public:
        virtual ~Pattern() = default;

        /** The step's gate level, 0 to 1. */
        virtual float getLevel (int sequence, int step) const noexcept = 0;

        /** The step's density, 1 to 4. */
        virtual int getDensity (int sequence, int step) const noexcept = 0;
    };

    /** What one block is gated with, read once per block. */
    struct BlockSettings
    {
        std::int64_t position = 0;      // transport position of the block's first sample
        double stepLength = 0.0;        // samples per step
        double cycleLength = 0.0;       // samples per 64 steps
        double rangeStart = 0.0;        // first step of the loop range
        double rangeEnd = 0.0;          // last step of the loop range, inclusive
        KWMotion motion = KWMotion::forward;
        float shuffle = 0.0f;           // swing, 0 to 1
        float smoother = 0.5f;          // 0 fastest, 1 slowest
        bool stereo = true;             // the second sequence gates channel 1
    };

    KWGateEngine();

    /** Sizes the smoothing table for blocks of up to maxBlockSize samples. Allocates; call it
        outside the audio callback. Larger blocks still work, in several passes. */
    void prepare (int maxBlockSize);

    /** Gates numSamples samples of the wet channels in place: channel 0 by the first
        sequence, channel 1 by the second in stereo mode and by the first otherwise; further
        channels are left alone. Returns true when at least one sample was gated; the step it
        played is then in playedStep. */
    bool process (const BlockSettings& settings, const Pattern& pattern,
                  float* const* wet, int numChannels, int numSamples) noexcept;

    //==============================================================================
    /** Current play direction: 0 forward, 1 backward. */
    int direction = 0;

    /** The step played by the last processed sample, after the direction. */
    double mappedStep = 0.0;

    /** The step of the last processed sample inside the loop range, before the direction. */
    double loopStep = 1.0;

    /** The loop step at which ping-pong last looked for a turn. */
    double lastLoopStep = -1.0;

    /** Smoothed gain of the first sequence. */
    double gate1 = 0.0;

    /** Smoothed gain of the second sequence. */
    double gate2 = 0.0;

    /** The step of the last sample that process() gated. */
    double playedStep = 0.0;

private:
    struct Block;

    bool processInRuns (const Block&, const Pattern&, float* const* wet, int numChannels, int numSamples) noexcept;
    bool processPerSample (const Block&, const Pattern&, float* const* wet, int numChannels, int numSamples) noexcept;

    void followDirection (double t, const Block&) noexcept;
    const double* smoothingPowers (double k, int length) noexcept;

    /** Where the last run of a block stopped, when its decisions hold on past the block: a
        block that follows on at the next sample with the same settings takes them over
        instead of searching again, which at small block sizes is most of a block's cost. */
    struct Continuation
    {
        bool valid = false;
        std::int64_t position = 0;      // the first sample not yet processed
        int samplesLeft = 0;            // samples from there that keep the decisions
        double stepLength = 0.0, cycleLength = 0.0, start = 0.0, end = 0.0, swingOffset = 0.0;
        int motion = 0;
        bool stereo = false;
        double loopStep = 0.0;
        bool preRoll = false;
        int parts[2] {};                // the densities' parts the open flags were found for
        bool open[2] {};
    };

    bool continues (const Block&, std::int64_t position) const noexcept;

    Continuation continuation;

    // smoothingTable[j] = (1 - k)^(j + 1): the share of the distance to the target still left
    // after j + 1 samples.
    std::vector<double> smoothingTable;
    double smoothingTableK = -1.0;
    int smoothingTableValid = 0;
};
