/*
 * Builds and reshapes step patterns inside the range that a KWGeneratorSettings marks out: dicing
 * which steps sound, handing out densities, rotating the range one step, and running the
 * disintegrate and grow cycles. KWGeneratorCycle is the state shared between calls: endOfBlock
 * tracks the current step and the infinity count and picks the pass a finished range needs, while
 * buildDisintegrationOrder sets the countdown (and, for grow, which range offsets may grow) that
 * disintegrate and grow then run down one pass at a time. Every random choice comes from the
 * juce::Random passed in, so one random state gives one result. Locked steps are skipped
 * throughout.
 */
#include "KWPatternGenerator.h"

#include <algorithm>
#include <random>

namespace
{
    constexpr int numSteps = KWPattern::numSteps;

    /** The steps of the range that exist. A range reaching past the last step is cut there
        rather than read out of bounds. */
    struct StepSpan
    {
        int first, last;   // inclusive; empty when last < first
    };

    // Only the end is clamped. For example, a range 12..20 over 16 steps gives the span 12..15,
    // and a start past the last step gives an empty span.
    StepSpan rangeSteps (const KWGeneratorSettings& settings) noexcept
    {
        return { settings.rangeStart, std::min (settings.rangeEnd, numSteps - 1) };
    }

    /** Each shuffle gets a fresh engine seeded with one value of the sequence's random source. */
    template <typename Iterator>
    void shuffle (Iterator first, Iterator last, juce::Random& random) noexcept
    {
        // The engine is seeded from the caller's juce::Random, so the order depends only on that
        // random state.
        std::mt19937 engine (static_cast<std::uint32_t> (random.nextInt()));
        std::shuffle (first, last, engine);
    }

    int randomDensity (juce::Random& random) noexcept
    {
        // nextInt (3) gives 0, 1 or 2, so a dense step gets 2, 3 or 4 hits.
        return 2 + random.nextInt (3);
    }

    bool isActiveMode (KWDisintegrationMode mode) noexcept
    {
        return mode == KWDisintegrationMode::disintegrationOn || mode == KWDisintegrationMode::growOn;
    }

    /** L flags, the first `count` of them set, shuffled. */
    template <size_t N>
    void shuffledFlags (std::array<std::uint8_t, N>& flags, int length, int count, juce::Random& random) noexcept
    {
        // length must not exceed N, and flags past length keep what they held. For example, length
        // 8 and count 2 give 1,1,0,0,0,0,0,0 before the shuffle. A count above length sets every
        // flag, and a count of zero or less sets none.
        for (int i = 0; i < length; ++i)
            flags[(size_t) i] = i < count ? 1 : 0;

        shuffle (flags.begin(), flags.begin() + length, random);
    }
}

//==============================================================================
KWPattern::KWPattern() noexcept
{
    // A density of 1 with a split of 0 keeps the rule split == density - 1 that the generator's
    // other functions maintain.
    levels.fill (0.0f);
    densities.fill (1);
    splits.fill (0);
    locked.fill (false);
    on.fill (false);
    densityDisabled.fill (false);
}

bool KWPattern::operator== (const KWPattern& other) const noexcept
{
    return levels == other.levels && densities == other.densities && splits == other.splits
        && locked == other.locked && on == other.on && densityDisabled == other.densityDisabled;
}

//==============================================================================
int KWPatternGenerator::rangeLength (const KWGeneratorSettings& settings) noexcept
{
    // Taken modulo 256, so the result lies in 0..255. For example, the range 4..11 gives 8.
    return (std::uint8_t) (settings.rangeEnd - settings.rangeStart + 1);
}

int KWPatternGenerator::activeStepCount (int length, KWComplexity complexity, bool flowModeActive) noexcept
{
    // Results are truncated toward zero. With length 16: subtle gives 4; normal gives 8 with flow
    // on and 6 with flow off (16 / 2.5 = 6.4); complex gives 16 with flow on and 10 with flow off.
    // Subtle gives 2 and normal gives 4 for any range of 10 steps or fewer.
    switch (complexity)
    {
        case KWComplexity::subtle:
            return length <= 10 ? 2 : length / 4;

        case KWComplexity::normal:
            if (length <= 10)
                return 4;

            return (int) (length / (flowModeActive ? 2.0 : 2.5));

        case KWComplexity::complex:
            return (int) (length / (flowModeActive ? 1.0 : 1.5));
    }

    // Reached only for a complexity outside the three cases.
    return 0;
}

KWPatternGenerator::PassAction KWPatternGenerator::endOfBlock (int step, KWGeneratorCycle& cycle,
                                                              const KWGeneratorSettings& settings) noexcept
{
    // Several blocks can fall within one step, so only the first block of a new step counts.
    if (step == cycle.currentStep)
        return PassAction::none;

    cycle.currentStep = step;

    // Compares against the raw rangeEnd, not the clamped span end.
    if (step != settings.rangeEnd)
        return PassAction::none;

    // Infinity takes precedence over disintegration. With infinityStepperCount 4, the first three
    // passes over the range end do nothing and the fourth dices and resets the count.
    if (settings.infinityActive)
    {
        if (++cycle.infinityCounter == settings.infinityStepperCount)
        {
            cycle.infinityCounter = 0;
            return PassAction::dice;
        }

        return PassAction::none;
    }

    const auto c = cycle.disintegrationCounter;

    // With disintegrationStepper 3, a pass is made only while the counter is between 0 and 4.
    if (c < 0 || c > settings.disintegrationStepper + 1)
        return PassAction::none;

    if (settings.disintegrationMode == KWDisintegrationMode::disintegrationOn)
        return PassAction::disintegrate;

    if (settings.disintegrationMode == KWDisintegrationMode::growOn)
        return PassAction::grow;

    return PassAction::none;
}

//==============================================================================
void KWPatternGenerator::diceLevels (KWPattern& pattern, KWPattern* linkedTarget,
                                     const KWGeneratorSettings& settings, juce::Random& random) noexcept
{
    const auto length = rangeLength (settings);
    std::array<std::uint8_t, KWGrowOrder::maxSize> flags;
    // Flags are indexed by offset from rangeStart. A locked step consumes its flag, so locks can
    // leave fewer steps sounding than activeStepCount gives.
    shuffledFlags (flags, length, activeStepCount (length, settings.complexity, settings.flowModeActive), random);

    const auto span = rangeSteps (settings);

    for (int i = span.first; i <= span.last; ++i)
    {
        // A locked step keeps everything but still uses up its flag.
        if (pattern.locked[(size_t) i])
            continue;

        const auto offset = i - settings.rangeStart;
        const bool isOn = offset < length && flags[(size_t) offset] == 1;
        float level = 0.0f;

        if (isOn)
        {
            // Drawing in both modes keeps the random sequence advancing the same way whether or
            // not flow mode is on.
            const auto r = random.nextFloat();   // drawn in on/off mode too
            level = settings.flowModeActive ? r : 1.0f;
        }

        pattern.levels[(size_t) i] = level;
        pattern.on[(size_t) i] = isOn;

        // Only levels are mirrored; the linked pattern's on flags and locks are left unchanged.
        if (linkedTarget != nullptr)
            linkedTarget->levels[(size_t) i] = level;
    }
}

void KWPatternGenerator::randomizeDensity (KWPattern& pattern, KWPattern* linkedTarget,
                                           const KWGeneratorSettings& settings, juce::Random& random) noexcept
{
    // Unlocked steps first go back to density 1, so steps that fell silent lose their old density.
    const auto span = rangeSteps (settings);
    const auto length = rangeLength (settings);

    for (int i = span.first; i <= span.last; ++i)
        if (! pattern.locked[(size_t) i])
            pattern.densities[(size_t) i] = 1;

    // The steps that sound, whatever their on flag says.
    std::array<int, numSteps> onSteps;
    int numOnSteps = 0;

    for (int i = span.first; i <= span.last; ++i)
        if (pattern.levels[(size_t) i] != 0.0f)
            onSteps[(size_t) numOnSteps++] = i;

    // The shuffle picks which sounding steps receive a density.
    shuffle (onSteps.begin(), onSteps.begin() + numOnSteps, random);

    // Example: range 0..7, densityCounter 3, step 1 locked. Offsets 0 and 2 give densities to
    // onSteps[0] and onSteps[2], while onSteps[1] gets none.
    if (settings.densityCounter <= length)
    {
        // Positions of locked steps use up their turn, so fewer on-steps may get a density.
        for (int k = span.first; k <= span.last; ++k)
        {
            if (pattern.locked[(size_t) k])
                continue;

            const auto d = k - settings.rangeStart;

            if (d < settings.densityCounter && d < numOnSteps)
            {
                const auto target = (size_t) onSteps[(size_t) d];

                if (! pattern.locked[target])
                    pattern.densities[target] = randomDensity (random);
            }
        }
    }
    else
    {
        // A counter above the range length gives every unlocked sounding step a density.
        for (int i = span.first; i <= span.last; ++i)
            if (! pattern.locked[(size_t) i] && pattern.levels[(size_t) i] != 0.0f)
                pattern.densities[(size_t) i] = randomDensity (random);
    }

    // Runs for locked steps too, so every split in the span ends equal to its density - 1.
    for (int i = span.first; i <= span.last; ++i)
        pattern.splits[(size_t) i] = pattern.densities[(size_t) i] - 1;

    // Copies every step of the span, including steps locked in the linked pattern.
    if (linkedTarget != nullptr)
    {
        for (int i = span.first; i <= span.last; ++i)
        {
            linkedTarget->densities[(size_t) i] = pattern.densities[(size_t) i];
            linkedTarget->splits[(size_t) i] = pattern.densities[(size_t) i] - 1;
        }
    }
}

//==============================================================================
void KWPatternGenerator::buildDisintegrationOrder (KWGeneratorCycle& cycle, const KWGeneratorSettings& settings,
                                                   juce::Random& random) noexcept
{
    if (! isActiveMode (settings.disintegrationMode))
        return;

    // With stepper 4 and flow off, the counter starts at 5. Passes then decrement it to 4, 3, 2
    // and 1, and at 1 the non-flow disintegrate clears every unlocked step.
    cycle.disintegrationCounter = settings.flowModeActive ? settings.disintegrationStepper
                                                          : settings.disintegrationStepper + 1;

    if (settings.disintegrationMode == KWDisintegrationMode::growOn)
    {
        const auto length = rangeLength (settings);
        auto& order = cycle.disintegrationOrder;
        // Only offsets flagged here can grow. With flow off and complexity complex, a range no
        // longer than the infinity count gives none.
        shuffledFlags (order.flags, length, activeStepCount (length, settings.complexity, settings.flowModeActive), random);
        order.size = length;
    }
}

bool KWPatternGenerator::prepareForCycle (KWPattern& pattern, const KWGeneratorSettings& settings) noexcept
{
    if (! isActiveMode (settings.disintegrationMode) || settings.complexity != KWComplexity::complex)
        return false;

    // Complex cycles start from the opposite extreme: full for disintegrate and silent for grow.
    // The on flags are not touched.
    const auto level = settings.disintegrationMode == KWDisintegrationMode::disintegrationOn ? 1.0f : 0.0f;
    const auto span = rangeSteps (settings);

    for (int i = span.first; i <= span.last; ++i)
    {
        if (pattern.locked[(size_t) i])
            continue;

        pattern.levels[(size_t) i] = level;
        pattern.splits[(size_t) i] = 0;
        pattern.densities[(size_t) i] = 1;
    }

    return true;
}

void KWPatternGenerator::disintegrate (KWPattern& pattern, KWGeneratorCycle& cycle,
                                       const KWGeneratorSettings& settings, juce::Random& random) noexcept
{
    auto c = --cycle.disintegrationCounter;
    const auto span = rangeSteps (settings);

    // In flow mode, c reaches 0 only on this pass, which zeroes every unlocked level. The loop
    // below then finds no level above zero, so it never divides by zero or by a negative c.
    if (c <= (settings.flowModeActive ? 0 : 1))
        for (int i = span.first; i <= span.last; ++i)
            if (! pattern.locked[(size_t) i])
                pattern.levels[(size_t) i] = 0.0f;

    if (settings.flowModeActive)
    {
        for (int i = span.first; i <= span.last; ++i)
        {
            auto& level = pattern.levels[(size_t) i];

            if (! pattern.locked[(size_t) i] && level > 0.0f)
            {
                const auto r = random.nextFloat();
                // Example: level 0.8, c 4, r 0.5 gives 0.8 - 0.2 * 0.5 = 0.7.
                level = std::max (0.0f, level - (level / (float) c) * r);
            }
        }

        return;
    }

    std::array<int, numSteps> candidates;
    int numCandidates = 0;

    for (int i = span.first; i <= span.last; ++i)
        if (! pattern.locked[(size_t) i] && pattern.levels[(size_t) i] > 0.0f)
            candidates[(size_t) numCandidates++] = i;

    shuffle (candidates.begin(), candidates.begin() + numCandidates, random);

    // Once the cycle has run out, the final pass repeats at every further pass.
    if (c <= 0)
        cycle.disintegrationCounter = c = 1;

    // Example: 12 candidates and c 3 silence 3 steps. With 3 candidates and c 5, the result -1
    // becomes 1.
    auto k = numCandidates / c - 1;

    if (k <= 0)
        k = 1;

    for (int j = 0; j < std::min (k, numCandidates); ++j)
        pattern.levels[(size_t) candidates[(size_t) j]] = 0.0f;
}

void KWPatternGenerator::grow (KWPattern& pattern, KWGeneratorCycle& cycle,
                               const KWGeneratorSettings& settings, juce::Random& random) noexcept
{
    auto c = --cycle.disintegrationCounter;
    const auto span = rangeSteps (settings);

    if (settings.flowModeActive)
    {
        for (int i = span.first; i <= span.last; ++i)
        {
            if (pattern.locked[(size_t) i] || ! cycle.disintegrationOrder.isSet (i - settings.rangeStart))
                continue;

            const auto r = random.nextFloat();
            auto& level = pattern.levels[(size_t) i];

            // Example: level 0.2, c 4, r 0.5 gives 0.2 + 0.2 * 0.5 = 0.3.
            if (c == 0)
                level = 1.0f;
            else // past the end of the cycle c is negative and this lowers the level; never below silence
                level = juce::jlimit (0.0f, 1.0f, level + ((1.0f - level) / (float) c) * r);
        }

        return;
    }

    if (c <= 1 && settings.complexity == KWComplexity::complex)
        for (int i = span.first; i <= span.last; ++i)
            if (! pattern.locked[(size_t) i])
                pattern.levels[(size_t) i] = 1.0f;

    // With complexity complex and a range no longer than the infinity count no step is a
    // candidate: only the fill above changes the pattern.
    const bool noCandidates = settings.complexity == KWComplexity::complex
                           && rangeLength (settings) <= settings.infinityStepperCount;

    std::array<int, numSteps> candidates;
    int numCandidates = 0;

    // Candidates are not filtered by level, so a pick may land on a step already at full level.
    if (! noCandidates)
        for (int i = span.first; i <= span.last; ++i)
            if (! pattern.locked[(size_t) i] && cycle.disintegrationOrder.isSet (i - settings.rangeStart))
                candidates[(size_t) numCandidates++] = i;

    const auto n = 1 + numCandidates;

    shuffle (candidates.begin(), candidates.begin() + numCandidates, random);

    if (c <= 0)
        cycle.disintegrationCounter = c = 1;

    // Example: 6 candidates and c 3 give n 7, so 2 steps are raised.
    auto k = n / c;

    if (k <= 0)
        k = 1;

    for (int j = 0; j < std::min (k, numCandidates); ++j)
        pattern.levels[(size_t) candidates[(size_t) j]] = 1.0f;
}

//==============================================================================
void KWPatternGenerator::moveRight (KWPattern& p, const KWGeneratorSettings& settings) noexcept
{
    // Rotates the span right by one: levels a b c d become d a b c. The on flags stay where they
    // are.
    const auto span = rangeSteps (settings);

    if (span.last < span.first)
        return;

    const auto end = (size_t) span.last;
    const auto savedLevel = p.levels[end];
    const auto savedLock = p.locked[end];
    const auto savedSplit = p.splits[end];

    for (auto i = end; i > (size_t) span.first; --i)
    {
        p.densities[i] = p.densities[i - 1];
        p.densityDisabled[i] = p.densityDisabled[i - 1];
        p.levels[i] = p.levels[i - 1];
        p.locked[i] = p.locked[i - 1];
        // Each moved step's split is rebuilt from the density it just received.
        p.splits[i] = p.densities[i] - 1;
    }

    const auto start = (size_t) span.first;
    p.levels[start] = savedLevel;
    p.locked[start] = savedLock;
    p.densityDisabled[start] = savedLock;
    // The step wrapped to the front rebuilds its density from its old split, clamped to 1..4, and
    // its densityDisabled takes its lock flag.
    p.densities[start] = juce::jlimit (1, 4, savedSplit + 1);
    p.splits[start] = p.densities[start] - 1;
}

void KWPatternGenerator::moveLeft (KWPattern& p, const KWGeneratorSettings& settings) noexcept
{
    // Mirror of moveRight: a b c d become b c d a.
    const auto span = rangeSteps (settings);

    if (span.last < span.first)
        return;

    const auto start = (size_t) span.first;
    const auto savedLevel = p.levels[start];
    const auto savedLock = p.locked[start];
    const auto savedSplit = p.splits[start];

    for (auto i = start; i < (size_t) span.last; ++i)
    {
        p.densities[i] = p.densities[i + 1];
        p.densityDisabled[i] = p.densityDisabled[i + 1];
        p.levels[i] = p.levels[i + 1];
        p.locked[i] = p.locked[i + 1];
        p.splits[i] = p.densities[i] - 1;
    }

    const auto end = (size_t) span.last;
    p.levels[end] = savedLevel;
    p.locked[end] = savedLock;
    p.densityDisabled[end] = savedLock;
    p.densities[end] = juce::jlimit (1, 4, savedSplit + 1);
    p.splits[end] = p.densities[end] - 1;
}

void KWPatternGenerator::copy (const KWPattern& source, KWPattern& target) noexcept
{
    // Copies all steps, not just the range, and leaves the on and densityDisabled flags unchanged.
    for (size_t i = 0; i < (size_t) numSteps; ++i)
    {
        target.levels[i] = source.levels[i];
        target.locked[i] = source.locked[i];
        target.densities[i] = juce::jlimit (1, 4, source.densities[i]);

        // The split follows the source's own density when that is above zero; at zero the target
        // keeps its old split while its density becomes 1.
        if (source.densities[i] > 0)
            target.splits[i] = source.densities[i] - 1;
    }
}

void KWPatternGenerator::syncDensityDisabled (KWPattern& pattern) noexcept
{
    pattern.densityDisabled = pattern.locked;
}
