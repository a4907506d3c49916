#pragma once

#include "KWIdentifiers.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The pattern of one sequence as plain data: what the generators read and write.

    The sequencer copies its step objects into one of these, lets a generator work on it and
    writes back what changed. Everything is fixed-size, so the generators can run on the audio
    thread without allocating. */
struct KWPattern
{
    static constexpr int numSteps = 64;

    KWPattern() noexcept;

    std::array<float, numSteps> levels;         // gate level, 0 to 1
    std::array<int, numSteps> densities;        // density slider value, 1 to 4
    std::array<int, numSteps> splits;           // gate step's split, density - 1
    std::array<bool, numSteps> locked;          // lock flag of the gate step
    std::array<bool, numSteps> on;              // on flag of the gate step
    std::array<bool, numSteps> densityDisabled; // disabled flag of the density step

    bool operator== (const KWPattern&) const noexcept;
    bool operator!= (const KWPattern& other) const noexcept   { return ! operator== (other); }
};

/** The sequence settings the generators read: a copy of the sequencer's own members, taken
    when an operation starts. */
struct KWGeneratorSettings
{
    int rangeStart = 0;
    int rangeEnd = 31;
    KWComplexity complexity = KWComplexity::normal;
    bool flowModeActive = true;
    bool infinityActive = false;
    int infinityStepperCount = 1;
    int densityCounter = 0;
    KWDisintegrationMode disintegrationMode = KWDisintegrationMode::disintegrationOff;
    int disintegrationStepper = 4;
};

/** The grow order: one 0/1 flag per step of the loop range, flag i belonging to step
    rangeStart + i. */
struct KWGrowOrder
{
    /** Room for a range of any 8-bit length, so a range given back to front (which wraps the
        length past 64) cannot overrun anything. */
    static constexpr int maxSize = 256;

    /** True when the flag at this offset into the range exists and is set. */
    bool isSet (int offset) const noexcept   { return offset >= 0 && offset < size && flags[(size_t) offset] == 1; }

    std::array<std::uint8_t, maxSize> flags {};
    int size = 0;
};

/** The counters the generators keep between passes: the pass count for the automatic dice,
    the disintegrate/grow cycle counter and the grow order. */
struct KWGeneratorCycle
{
    int currentStep = 0;
    int infinityCounter = 1;
    int disintegrationCounter = 4;
    KWGrowOrder disintegrationOrder;
};

/** The pattern generators of a sequence: the dice, the density randomisation, disintegrate and
    grow with their cycle, the moves and the copy, and the end-of-pass detection that drives
    the automatic ones.

    They work on plain data only: no component, no state tree, no allocation and no lock, so
    the same code serves the message thread and the audio thread. Every random choice comes
    from the juce::Random passed in; shuffles run through a fresh std::mt19937 seeded from it.
    Unless said otherwise an operation touches only the steps of the loop range
    (rangeStart ... rangeEnd). */
class KWPatternGenerator
{
public:
    /** What the end of a block asks the sequencer to do. */
    enum class PassAction { none, dice, disintegrate, grow };

    /** The loop range's length, (rangeEnd - rangeStart + 1) as an 8-bit unsigned number. */
    static int rangeLength (const KWGeneratorSettings&) noexcept;

    /** How many steps the dice turns on and the grow order selects for a range of the given
        length. */
    static int activeStepCount (int rangeLength, KWComplexity, bool flowModeActive) noexcept;

    /** Counts passes: call with the block's last loop step. Updates the current step and the
        infinity counter and says which automatic change is due; running it is the caller's
        job (and, for disintegrate and grow, counts down the cycle). */
    static PassAction endOfBlock (int step, KWGeneratorCycle&, const KWGeneratorSettings&) noexcept;

    /** The level part of the dice: a new random on/off choice and level for every unlocked step
        of the range. When linkedTarget is given, its steps get the same levels whatever their
        locks (their on flags stay). */
    static void diceLevels (KWPattern&, KWPattern* linkedTarget, const KWGeneratorSettings&, juce::Random&) noexcept;

    /** New random densities for the range; see the density amount of the settings. When
        linkedTarget is given, its range takes this pattern's densities. */
    static void randomizeDensity (KWPattern&, KWPattern* linkedTarget, const KWGeneratorSettings&, juce::Random&) noexcept;

    /** Restarts the disintegrate or grow cycle and, for grow, draws a new grow order. Does
        nothing while neither is switched on. */
    static void buildDisintegrationOrder (KWGeneratorCycle&, const KWGeneratorSettings&, juce::Random&) noexcept;

    /** When disintegrate or grow is on with complexity complex, fills (disintegrate) or clears
        (grow) every unlocked step of the range and resets its density. Returns true when it
        did, which the caller then commits as an edit. */
    static bool prepareForCycle (KWPattern&, const KWGeneratorSettings&) noexcept;

    /** One pass of disintegrate: counts the cycle down and lowers levels. */
    static void disintegrate (KWPattern&, KWGeneratorCycle&, const KWGeneratorSettings&, juce::Random&) noexcept;

    /** One pass of grow: counts the cycle down and raises the levels the grow order picks. */
    static void grow (KWPattern&, KWGeneratorCycle&, const KWGeneratorSettings&, juce::Random&) noexcept;

    /** Rotates the range's levels, locks and densities by one step. On flags stay put. */
    static void moveRight (KWPattern&, const KWGeneratorSettings&) noexcept;
    static void moveLeft (KWPattern&, const KWGeneratorSettings&) noexcept;

    /** Copies levels, locks and densities of all 64 steps; the target's density disabled and on
        flags are kept. */
    static void copy (const KWPattern& source, KWPattern& target) noexcept;

    /** Gives every density step the lock flag of its gate step as its disabled flag, as an edit
        commit does. */
    static void syncDensityDisabled (KWPattern&) noexcept;

private:
    KWPatternGenerator() = delete;
};
