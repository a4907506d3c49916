#include "KWGateEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int lastStep = 63;

// Runs are searched only when a step spans enough samples that the decisions inside it are
// several samples apart; shorter steps (absurd tempos) are evaluated sample by sample.
constexpr double minimumSearchableStepLength = 32.0;

// Positions beyond this are not exactly representable as doubles, a block's length added.
constexpr double largestSearchablePosition = 1.0e15;

constexpr int defaultTableSize = 4096;

// Blocks this short cost less sample by sample than a run search.
constexpr int shortestSearchedBlock = 3;

int stepIndex (double step) noexcept
{
    return step <= 0.0 ? 0 : (step >= (double) lastStep ? lastStep : (int) step);
}

int partsOf (int density) noexcept
{
    return std::clamp (density, 1, 4) - 1;
}

float finiteLevel (float level) noexcept
{
    return std::isfinite (level) ? level : 0.0f;
}

bool isOpenPhase (double phase) noexcept
{
    return phase >= 0.0 && phase < 0.5;
}

/** A remainder tracked by adding whole samples stays exact as long as the position keeps its
    quotient: below the length for positions of 0 or more, at most 0 for negative ones (the
    remainder keeps the sign of the position). */
bool keepsQuotient (double remainder, double length, bool negative) noexcept
{
    return negative ? remainder <= 0.0 : remainder < length;
}

/** Finds how many samples, from 1 to limit, a decision stays as it was at the run's start.
    changed (e) tells whether the decision at sample e of the run differs from sample 0; it must
    be monotone up to the first change (false, then true). The guess is where the change is
    expected; stepping back from it makes the answer exact, stepping forward only extends a run
    that would otherwise end early. */
template <typename Changed>
int samplesUntilChange (double guess, int limit, Changed&& changed) noexcept
{
    int e = guess >= (double) limit ? limit : std::max (1, (int) std::ceil (guess));

    while (e > 1 && changed (e - 1))
        --e;

    for (int extra = 0; extra < 4 && e < limit && ! changed (e); ++extra)
        ++e;

    return e;
}
} // namespace

//==============================================================================
struct KWGateEngine::Block
{
    std::int64_t position;
    double stepLength, cycleLength;
    double start, end, loopLength;
    double swingOffset;     // in steps
    double smoothing;       // share of the distance to the target covered per sample
    int motion;
    bool stereo;
};

KWGateEngine::KWGateEngine()
{
    prepare (defaultTableSize);
}

void KWGateEngine::prepare (int maxBlockSize)
{
    const auto size = (size_t) std::max (maxBlockSize, defaultTableSize);

    if (smoothingTable.size() < size)
        smoothingTable.resize (size);
}

bool KWGateEngine::process (const BlockSettings& settings, const Pattern& pattern,
                            float* const* wet, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return false;

    const auto shuffle = std::isfinite (settings.shuffle) ? std::clamp (settings.shuffle, 0.0f, 1.0f) : 0.0f;
    const auto smoother = std::isfinite (settings.smoother) ? std::clamp (settings.smoother, 0.0f, 1.0f) : 0.5f;

    Block b;
    b.position = settings.position;
    b.stepLength = settings.stepLength;
    b.cycleLength = settings.cycleLength;
    b.start = settings.rangeStart;
    b.end = settings.rangeEnd;
    b.loopLength = b.end - b.start + 1.0;
    b.swingOffset = 0.3 * (double) shuffle;
    b.smoothing = 0.1 - 0.099 * (double) smoother;
    b.motion = (int) settings.motion;
    b.stereo = settings.stereo;

    const auto firstPosition = (double) b.position;
    const auto lastPosition = firstPosition + (double) numSamples;

    const bool searchable = numSamples >= shortestSearchedBlock
                         && std::isfinite (b.stepLength) && std::isfinite (b.cycleLength)
                         && b.stepLength >= minimumSearchableStepLength
                         && b.cycleLength >= b.stepLength
                         && std::isfinite (b.start) && std::isfinite (b.end)
                         && b.loopLength >= 1.0
                         && std::abs (firstPosition) < largestSearchablePosition
                         && std::abs (lastPosition) < largestSearchablePosition;

    if (numChannels <= 0 || wet == nullptr)
        numChannels = 0;

    if (! searchable)
    {
        continuation.valid = false;
        return processPerSample (b, pattern, wet, numChannels, numSamples);
    }

    return processInRuns (b, pattern, wet, numChannels, numSamples);
}

void KWGateEngine::followDirection (double t, const Block& b) noexcept
{
    if (b.motion == (int) KWMotion::pingPong)
    {
        if (t != lastLoopStep)
        {
            if (mappedStep == b.end)
                direction = 1;
            else if (mappedStep == b.start)
                direction = 0;

            lastLoopStep = t;
        }
    }
    else
    {
        direction = b.motion;
    }

    mappedStep = direction == 1 ? b.start + b.end - t : t;
}

const double* KWGateEngine::smoothingPowers (double k, int length) noexcept
{
    if (k != smoothingTableK)
    {
        smoothingTableK = k;
        smoothingTableValid = 0;
    }

    if (smoothingTableValid < length)
    {
        const double a = 1.0 - k;
        auto* p = smoothingTable.data();
        int j = smoothingTableValid;

        for (; j < std::min (length, 4); ++j)
            p[j] = j == 0 ? a : p[j - 1] * a;

        // Four interleaved chains: short dependency, same accuracy.
        if (j < length)
        {
            const double a4 = p[3];

            for (; j < length; ++j)
                p[j] = p[j - 4] * a4;
        }

        smoothingTableValid = length;
    }

    return smoothingTable.data();
}

//==============================================================================
bool KWGateEngine::continues (const Block& b, std::int64_t position) const noexcept
{
    const auto& c = continuation;

    return c.valid && c.position == position
        && c.stepLength == b.stepLength && c.cycleLength == b.cycleLength
        && c.start == b.start && c.end == b.end && c.swingOffset == b.swingOffset
        && c.motion == b.motion && c.stereo == b.stereo;
}

bool KWGateEngine::processInRuns (const Block& b, const Pattern& pattern,
                                  float* const* wet, int numChannels, int numSamples) noexcept
{
    const double C = b.cycleLength;
    const double L = b.loopLength;
    const double start = b.start;
    const int maxRun = (int) smoothingTable.size();
    const double* powers = smoothingPowers (b.smoothing, std::min (numSamples, maxRun));
    bool played = false;

    for (int i = 0; i < numSamples;)
    {
        const auto position = b.position + i;
        double t = 0.0;
        int run = 0;
        bool preRoll = false;
        int parts[2] {};
        bool open[2] { true, true };
        bool resumed = false;

        if (continues (b, position))
        {
            // The previous block's last run goes on: same loop step, same density phases, as
            // long as the densities of the step are still the ones the phases were found for.
            t = continuation.loopStep;
            loopStep = t;
            followDirection (t, b);
            preRoll = continuation.preRoll;

            if (! preRoll)
            {
                const int m = stepIndex (mappedStep);
                parts[0] = partsOf (pattern.getDensity (0, m));
                parts[1] = b.stereo ? partsOf (pattern.getDensity (1, m)) : 0;
            }

            resumed = parts[0] == continuation.parts[0] && parts[1] == continuation.parts[1];

            if (resumed)
            {
                run = continuation.samplesLeft;
                open[0] = continuation.open[0];
                open[1] = continuation.open[1];
            }
        }

        if (! resumed)
        {
            const auto pos = (double) position;
            const bool negative = position < 0;

            // Where in the 64-step cycle the run starts, and how long it stays in that cycle
            // step. The search looks past the block's end, so that following blocks can go on
            // with what it found.
            const double r0 = std::fmod (pos, C);
            const double l0 = r0 * 64.0 / C;
            const double cycleStep = std::floor (l0);
            const double o = std::floor (std::fmod (l0, 2.0)) == 1.0 ? b.swingOffset : 0.0;

            run = samplesUntilChange (std::min ((cycleStep + 1.0) * C / 64.0 - r0,
                                                negative ? 1.0 - r0 : C - r0),
                                      maxRun,
                                      [&] (int e)
                                      {
                                          const double r = r0 + (double) e;
                                          return ! keepsQuotient (r, C, negative)
                                              || std::floor (r * 64.0 / C) != cycleStep;
                                      });

            // The loop step, constant until the swung position crosses the next whole step.
            const double x0 = l0 - o;
            t = std::floor (std::fmod (x0, L) + start);

            run = samplesUntilChange ((std::floor (x0) + 1.0 + o) * C / 64.0 - r0, run,
                                      [&] (int e)
                                      {
                                          const double l = (r0 + (double) e) * 64.0 / C;
                                          return std::floor (std::fmod (l - o, L) + start) != t;
                                      });

            loopStep = t;
            followDirection (t, b);

            // Before the loop start (a pre-roll): the audio passes ungated, the gates hold.
            preRoll = ! (t >= start);

            if (! preRoll)
            {
                // Whether a density part is in its open half, and for how long that stays so.
                auto openPhase = [&] (int numParts) -> bool
                {
                    const double P = b.stepLength / (double) numParts;
                    const double rP0 = std::fmod (pos, P);
                    const double phase0 = rP0 / P - o;
                    const bool isOpen = isOpenPhase (phase0);
                    const double edge = phase0 < 0.0 ? o * P : (isOpen ? (0.5 + o) * P : P);

                    run = samplesUntilChange (std::min (edge - rP0, negative ? 1.0 - rP0 : P - rP0), run,
                                              [&] (int e)
                                              {
                                                  const double r = rP0 + (double) e;
                                                  return ! keepsQuotient (r, P, negative)
                                                      || isOpenPhase (r / P - o) != isOpen;
                                              });
                    return isOpen;
                };

                const int m = stepIndex (mappedStep);

                for (int sequence = 0; sequence < (b.stereo ? 2 : 1); ++sequence)
                {
                    parts[sequence] = partsOf (pattern.getDensity (sequence, m));

                    if (parts[sequence] > 0)
                        open[sequence] = openPhase (parts[sequence]);
                }
            }
        }

        const int n = std::min (run, numSamples - i);

        continuation.valid = run > n;
        continuation.position = position + n;
        continuation.samplesLeft = run - n;
        continuation.stepLength = b.stepLength;
        continuation.cycleLength = b.cycleLength;
        continuation.start = b.start;
        continuation.end = b.end;
        continuation.swingOffset = b.swingOffset;
        continuation.motion = b.motion;
        continuation.stereo = b.stereo;
        continuation.loopStep = t;
        continuation.preRoll = preRoll;
        continuation.parts[0] = parts[0];
        continuation.parts[1] = parts[1];
        continuation.open[0] = open[0];
        continuation.open[1] = open[1];

        if (preRoll)
        {
            i += n;
            continue;
        }

        const int m = stepIndex (mappedStep);
        playedStep = mappedStep;
        played = true;

        const double level1 = (double) finiteLevel (pattern.getLevel (0, m));
        const double target1 = open[0] ? level1 : 0.0;
        const double target2 = b.stereo && open[1] ? (double) finiteLevel (pattern.getLevel (1, m)) : 0.0;

        // Constant targets: the smoothed gain after j + 1 samples is target + distance * powers[j].
        const double distance1 = gate1 - target1;
        const double distance2 = gate2 - target2;

        if (numChannels > 1)
        {
            float* left = wet[0] + i;
            float* right = wet[1] + i;

            if (b.stereo)
            {
                for (int j = 0; j < n; ++j)
                {
                    left[j] = (float) ((double) left[j] * (target1 + distance1 * powers[j]));
                    right[j] = (float) ((double) right[j] * (target2 + distance2 * powers[j]));
                }
            }
            else
            {
                for (int j = 0; j < n; ++j)
                {
                    const double g = target1 + distance1 * powers[j];
                    left[j] = (float) ((double) left[j] * g);
                    right[j] = (float) ((double) right[j] * g);
                }
            }
        }
        else if (numChannels == 1)
        {
            float* mono = wet[0] + i;

            for (int j = 0; j < n; ++j)
                mono[j] = (float) ((double) mono[j] * (target1 + distance1 * powers[j]));
        }

        gate1 = target1 + distance1 * powers[n - 1];

        if (b.stereo)
            gate2 = target2 + distance2 * powers[n - 1];

        i += n;
    }

    return played;
}

bool KWGateEngine::processPerSample (const Block& b, const Pattern& pattern,
                                     float* const* wet, int numChannels, int numSamples) noexcept
{
    const double C = b.cycleLength;
    const double S = b.stepLength;
    const double L = b.loopLength;
    const double k = b.smoothing;
    bool played = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto pos = (double) (b.position + i);
        const double l = std::fmod (pos, C) * 64.0 / C;
        const double o = std::floor (std::fmod (l, 2.0)) == 1.0 ? b.swingOffset : 0.0;
        const double t = std::floor (std::fmod (l - o, L) + b.start);

        // Lengths or a range that give no step at all: the sample passes ungated, and nothing
        // that is not a number reaches the play position.
        if (! std::isfinite (t))
            continue;

        loopStep = t;
        followDirection (t, b);

        if (t < b.start)
            continue;

        const int m = stepIndex (mappedStep);
        playedStep = mappedStep;
        played = true;

        auto target = [&] (int sequence)
        {
            const int parts = partsOf (pattern.getDensity (sequence, m));
            const double level = (double) finiteLevel (pattern.getLevel (sequence, m));

            if (parts == 0)
                return level;

            const double P = S / (double) parts;
            return isOpenPhase (std::fmod (pos, P) / P - o) ? level : 0.0;
        };

        gate1 = gate1 - (gate1 - target (0)) * k;

        if (b.stereo)
            gate2 = gate2 - (gate2 - target (1)) * k;

        if (numChannels > 0)
            wet[0][i] = (float) ((double) wet[0][i] * gate1);

        if (numChannels > 1)
            wet[1][i] = (float) ((double) wet[1][i] * (b.stereo ? gate2 : gate1));
    }

    return played;
}
