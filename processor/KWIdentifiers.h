#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>

/** The names every part of Morvane shares: state-tree keys, host parameter IDs and the
    MIDI-learnable functions. Stored states and preset files depend on these exact strings,
    misspellings included, so they are never to be "corrected". */
namespace KWIdentifiers
{
    // State-tree keys
    extern const juce::Identifier gateNonAutoParent;
    extern const juce::Identifier presetsParent;
    extern const juce::Identifier windowsSize;
    extern const juce::Identifier windowsWidth;
    extern const juce::Identifier windowsHeight;
    extern const juce::Identifier loopStartTag;
    extern const juce::Identifier loopEndTag;
    extern const juce::Identifier disintegrationStateTag;
    extern const juce::Identifier disintegrationStepperTag;
    extern const juce::Identifier infinityStepperTag;
    extern const juce::Identifier midiInputChannel;
    extern const juce::Identifier quickPresetComboSelected;

    // The value tree state's own names for a parameter's child of the state tree and its keys
    extern const juce::Identifier parameterChild;
    extern const juce::Identifier parameterId;
    extern const juce::Identifier parameterValue;

    // Parameter IDs (host parameters, editor attachments and preset keys)
    extern const juce::String dryWetAtt;
    extern const juce::String smoothAtt;
    extern const juce::String shuffleAtt;
    extern const juce::String complexModeAtt;
    extern const juce::String byPassAtt;
    extern const juce::String flowModeAtt;
    extern const juce::String motionAtt;
    extern const juce::String qunatizationAtt;
    extern const juce::String densityCounterAtt;
    extern const juce::String keyLockAtt;
    extern const juce::String infinityButtonAtt;
    extern const juce::String infinityCounterAtt;
    extern const juce::String linkSequenceActiveAtt;
    extern const juce::String sequencerStepsCounterAtt;
    extern const juce::String splitActiveButtonAtt;

    // MIDI-learnable functions, in slot order
    extern const juce::String globalDice;
    extern const juce::String resetSequence;
    extern const juce::String flowMode;
    extern const juce::String complexity;
    extern const juce::String motion;
    extern const juce::String byPassToggle;
    extern const juce::String byPassAcross;
    extern const juce::String infinityToggle;
    extern const juce::String infinityCounter;
    extern const juce::String stereoMono;
    extern const juce::String shuffle;
    extern const juce::String dryWet;
    extern const juce::String smoother;
    extern const juce::String quantization;
    extern const juce::String sequencerLenght;
    extern const juce::String keyLock;
    extern const juce::String keyLockReset;
    extern const juce::String densityReset;
    extern const juce::String densityCounter;
    extern const juce::String densityRandom;
    extern const juce::String moveSequenceLeft;
    extern const juce::String moveSequenceRight;
    extern const juce::String rangeLoopLeft;
    extern const juce::String rangeLoopRight;
    extern const juce::String disintegration;
    extern const juce::String grow;
    extern const juce::String factoryPresets;
    extern const juce::String midiOutPanel;
    extern const juce::String linkSequences;
    extern const juce::String copySequenceToRight;
    extern const juce::String copySequenceToLeft;
    extern const juce::String quickPreset1;
    extern const juce::String quickPreset2;
    extern const juce::String quickPreset3;
    extern const juce::String quickPreset4;
    extern const juce::String quickPreset5;
    extern const juce::String quickPreset6;
    extern const juce::String quickPreset7;
    extern const juce::String quickPreset8;
    extern const juce::String quickPreset9;
    extern const juce::String quickPreset10;
    extern const juce::String quickPreset11;
    extern const juce::String quickPreset12;
    extern const juce::String quickPreset13;
    extern const juce::String quickPreset14;
    extern const juce::String quickPreset15;
    extern const juce::String quickPreset16;
}

/** One MIDI-learnable function: its slot in the learn map and its name, which is also the
    component ID of its control and the state key of its mapping. */
struct MidiLearnTarget
{
    std::uint8_t index;
    juce::String name;
};

constexpr int numMidiLearnTargets = 47;

/** The 47 learnable functions in slot order; element i has index i. */
extern const std::array<MidiLearnTarget, numMidiLearnTargets> midiLearnTargets;

/** The note value of one step. Indexes noteLengthFractions and quantizationNames; the host
    parameter "qunatizationAtt" holds the value plus one. */
enum class KWNoteLength : std::uint8_t
{
    whole = 0,
    half,
    halfTriplet,
    quarter,
    quarterTriplet,
    eighth,
    eighthTriplet,
    sixteenth,
    sixteenthTriplet,
    thirtySecond,
    thirtySecondTriplet,
    sixtyFourth
};

constexpr int numNoteLengths = 12;

/** Length of each note value as a fraction of a whole note. */
extern const std::array<double, numNoteLengths> noteLengthFractions;

/** The labels "1/1" to "1/64" in note-value order. */
extern const juce::StringArray quantizationNames;

/** Play direction of a sequence. */
enum class KWMotion : std::uint8_t { forward = 0, backward = 1, pingPong = 2 };

/** How many steps the dice changes. */
enum class KWComplexity : std::uint8_t { subtle = 0, normal = 1, complex = 2 };

/** The automatic sub-mode of a sequence: disintegrate or grow, each off or on. */
enum class KWDisintegrationMode : std::uint8_t
{
    disintegrationOff = 0,
    disintegrationOn = 1,
    growOff = 2,
    growOn = 3
};

/** The overlay the editor shows. */
enum class KWExtraPanel : std::uint8_t
{
    noPanel = 0,
    infoPanel,
    presetsPanel,
    settingsPanel,
    tempoPanel,
    factoryPresetsPanel,
    midiLearnPanel,
    midiOutPanel
};

/** Kestrelwave/Morvane under the user's application-data folder. Creates nothing on disk. */
juce::File appDataFolder();
