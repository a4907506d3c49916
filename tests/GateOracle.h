/*
 * A slow, sample-by-sample reference for the two-sequence gate and the dry/wet mix. GatePattern
 * holds the settings and turns tempo into lengths in samples. GateOracle's gate finds each
 * sample's loop step from the transport position, sets a target from that step's level and
 * density, and smooths the gate toward it. processBlock copies the input to scratch, gates or
 * silences it, then crossfades dry and wet. Smoothing, direction and mix state carry across calls,
 * so the output depends on block order.
 */
#pragma once

#include "KWIdentifiers.h"

#include <array>
#include <cmath>
#include <cstdint>

/** The gate and the dry/wet mix written out literally, one sample at a time, exactly as the
    formula reads: five floating remainders per sample, nothing cached, nothing clever. It is
    slow on purpose; the tests compare the real processor against it. */
struct GatePattern
{
    std::array<std::array<float, 64>, 2> levels {};
    std::array<std::array<int, 64>, 2> densities;
    double rangeStart = 0.0;
    double rangeEnd = 31.0;
    KWMotion motion = KWMotion::forward;
    float shuffle = 0.0f;
    float smoother = 0.5f;
    float dryWet = 1.0f;
    bool stereo = true;
    bool effectOn = true;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    KWNoteLength noteValue = KWNoteLength::sixteenth;

    GatePattern()
    {
        for (auto& sequence : densities)
            sequence.fill (1);
    }

    /* 240 / bpm seconds per whole note: at 120 bpm and 44100 Hz this gives 88200 samples. */
    double samplesPerWholeNote() const { return 240.0 / bpm * sampleRate; }
    double stepLength() const { return noteLengthFractions[(size_t) noteValue] * samplesPerWholeNote(); }
    double cycleLength() const { return stepLength() * 64.0; }
};

struct GateOracle
{
    int direction = 0;
    double mappedStep = 0.0;
    double loopStep = 1.0;
    /* -1 matches no step, so the first sample always counts as entering a new step. */
    double lastLoopStep = -1.0;
    double gate1 = 0.0;
    double gate2 = 0.0;
    /* Starts at 1, the default mix, so a first block with default settings has no ramp. */
    float previousWet = 1.0f;
    double currentStep = 0.0;

    /** Gates the wet copy (io on entry) for one block at the given transport position. */
    void gate (const GatePattern& p, std::int64_t position, float* const* wet, int numChannels, int n)
    {
        /* Per-sample smoothing fraction: smoother 0 gives 0.1, smoother 1 gives 0.001, and the
           default 0.5 gives 0.0505. */
        const double k = 0.1 - 0.099 * (double) p.smoother;
        const double s = (double) p.shuffle;
        const double start = p.rangeStart;
        const double end = p.rangeEnd;
        const double L = end - start + 1.0;
        const double S = p.stepLength();
        const double C = p.cycleLength();

        for (int i = 0; i < n; ++i)
        {
            const std::int64_t pos = position + i;

            const double l = std::fmod ((double) pos, C) * 64.0 / C;
            /* Odd steps start later by 0.3 × shuffle of a step: with shuffle 0.5, step 3 begins at
               3.15. */
            const double o = std::floor (std::fmod (l, 2.0)) == 1.0 ? 0.3 * s : 0.0;
            const double t = std::floor (std::fmod (l - o, L) + start);
            loopStep = t;

            if (p.motion == KWMotion::pingPong)
            {
                /* Direction changes only on a new loop step, and only when the previous mapped
                   step sat on a range end. */
                if (t != lastLoopStep)
                {
                    if (mappedStep == end)
                        direction = 1;
                    else if (mappedStep == start)
                        direction = 0;

                    lastLoopStep = t;
                }
            }
            else
            {
                direction = (int) p.motion;
            }

            /* Direction 1 mirrors the step within the range: start 0, end 31 and t 5 give 26. */
            mappedStep = direction == 1 ? start + end - t : t;

            /* Such a sample keeps its wet value unscaled and leaves both gates unchanged. */
            if (t < start)
                continue;

            currentStep = mappedStep;
            const int m = (int) mappedStep;

            /* Density minus one is the number of sub-pulses per step; 0 holds the level for the
               whole step. */
            const int d1 = (int) std::trunc ((double) p.densities[0][(size_t) m]) - 1;
            const int d2 = (int) std::trunc ((double) p.densities[1][(size_t) m]) - 1;

            double p1 = 0.0, p2 = 0.0;

            /* This is the phase within the current sub-pulse, shifted back by the shuffle offset;
               the gate is open in the first half. When d is below 0, the phase stays 0, which
               counts as open. */
            if (d1 > 0)
                p1 = std::fmod ((double) pos, S / d1) / (S / d1) - o;

            if (d2 > 0)
                p2 = std::fmod ((double) pos, S / d2) / (S / d2) - o;

            const double target1 = (d1 == 0 || (0.0 <= p1 && p1 < 0.5)) ? (double) p.levels[0][(size_t) m] : 0.0;
            const double target2 = (d2 == 0 || (0.0 <= p2 && p2 < 0.5)) ? (double) p.levels[1][(size_t) m] : 0.0;

            /* Moves by fraction k toward the target: from 0 toward 1 with k at 0.0505, the gate
               reaches 0.0505 after one sample. */
            gate1 = gate1 - (gate1 - target1) * k;

            if (p.stereo)
                gate2 = gate2 - (gate2 - target2) * k;

            wet[0][i] = (float) ((double) wet[0][i] * gate1);

            if (numChannels > 1)
                wet[1][i] = (float) ((double) wet[1][i] * (p.stereo ? gate2 : gate1));
        }
    }

    /** One whole block: io holds the input and receives the output. wetScratch has room for
        numChannels channels of n samples. */
    void processBlock (const GatePattern& p, std::int64_t position, bool playing,
                       float* const* io, float* const* wetScratch, int numChannels, int n)
    {
        /* Returns before previousWet changes, so a pending mix change carries over to the next
           block. */
        if (n == 0)
            return;

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                wetScratch[ch][i] = io[ch][i];

        if (playing)
        {
            gate (p, position, wetScratch, numChannels, n);
        }
        else
        {
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    wetScratch[ch][i] = 0.0f;
        }

        const float wet = p.effectOn ? p.dryWet : 0.0f;
        const double dry0 = 1.0 - (double) previousWet, dry1 = 1.0 - (double) wet;
        const double wet0 = (double) previousWet, wet1 = (double) wet;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int j = 0; j < n; ++j)
            {
                /* The gains ramp from the last block's mix and stop short of the new one. With n =
                   4 going from 1 to 0, the wet gains are 1, 0.75, 0.5 and 0.25. */
                const double dryGain = dry0 + j * (dry1 - dry0) / n;
                const double wetGain = wet0 + j * (wet1 - wet0) / n;
                io[ch][j] = (float) ((double) io[ch][j] * dryGain + (double) wetScratch[ch][j] * wetGain);
            }
        }

        previousWet = wet;
    }
};
