/*
 * Defines the shared names declared in the header: juce::Identifier keys for the state tree,
 * string IDs for parameters, and the names of the 47 MIDI-learnable functions. It then builds the
 * midiLearnTargets table from those names, lists each note value's fraction and label in
 * KWNoteLength order, and resolves the application-data folder. Adding a learn target takes four
 * edits that must agree: a new constant here and in the header, a table entry with the next index,
 * and a larger numMidiLearnTargets.
 */
#include "KWIdentifiers.h"

namespace KWIdentifiers
{
    // juce::Identifier pools its text, so comparing two keys compares pointers. Matching is
    // case-sensitive: PresetsParent, DisintegrationStepperTag and InfinityStepperTag start in
    // upper case, unlike their neighbours.
    const juce::Identifier gateNonAutoParent { "gateNonAutoParent" };
    const juce::Identifier presetsParent { "PresetsParent" };
    const juce::Identifier windowsSize { "windowsSize" };
    const juce::Identifier windowsWidth { "windowsWidth" };
    const juce::Identifier windowsHeight { "windowsHeight" };
    const juce::Identifier loopStartTag { "loopStartTag" };
    const juce::Identifier loopEndTag { "loopEndTag" };
    const juce::Identifier disintegrationStateTag { "disintegrationStateTag" };
    const juce::Identifier disintegrationStepperTag { "DisintegrationStepperTag" };
    const juce::Identifier infinityStepperTag { "InfinityStepperTag" };
    const juce::Identifier midiInputChannel { "midiInputChannel" };
    const juce::Identifier quickPresetComboSelected { "quickPresetComboSelected" };
    // These three strings must equal the ones juce::AudioProcessorValueTreeState writes for each
    // parameter entry. Otherwise code that reads a saved tree by these keys finds no parameters,
    // and changing them here does not change what the toolkit writes.
    const juce::Identifier parameterChild { "PARAM" };
    const juce::Identifier parameterId { "id" };
    const juce::Identifier parameterValue { "value" };

    // Case varies here as well (InfinityButtonAtt, InfinityCounterAtt and SplitActiveButtonAtt
    // start in upper case). Since juce::String comparison is case-sensitive, lookups should go
    // through these constants rather than retyped text.
    const juce::String dryWetAtt { "dryWetAtt" };
    const juce::String smoothAtt { "smoothAtt" };
    const juce::String shuffleAtt { "shuffleAtt" };
    const juce::String complexModeAtt { "complexModeAtt" };
    const juce::String byPassAtt { "byPassAtt" };
    const juce::String flowModeAtt { "flowModeAtt" };
    const juce::String motionAtt { "motionAtt" };
    // Holds the note value plus one. For example, KWNoteLength::quarter is 3, so the parameter
    // reads 4, and index 3 selects 1/4 in noteLengthFractions and "1/4" in quantizationNames.
    const juce::String qunatizationAtt { "qunatizationAtt" };
    const juce::String densityCounterAtt { "densityCounterAtt" };
    const juce::String keyLockAtt { "keyLockAtt" };
    const juce::String infinityButtonAtt { "InfinityButtonAtt" };
    const juce::String infinityCounterAtt { "InfinityCounterAtt" };
    const juce::String linkSequenceActiveAtt { "linkSequenceActiveAtt" };
    const juce::String sequencerStepsCounterAtt { "sequencerStepsCounterAtt" };
    const juce::String splitActiveButtonAtt { "SplitActiveButtonAtt" };

    // The order of these matches the slot indexes in midiLearnTargets below, from globalDice at 0
    // to quickPreset16 at 46.
    const juce::String globalDice { "Global_Dice" };
    const juce::String resetSequence { "Reset_Sequence" };
    const juce::String flowMode { "FlowMode" };
    const juce::String complexity { "Complexity" };
    const juce::String motion { "Motion" };
    const juce::String byPassToggle { "ByPass_Toggle" };
    const juce::String byPassAcross { "ByPass_Across" };
    const juce::String infinityToggle { "Infinity_Toggle" };
    const juce::String infinityCounter { "Infinity_Counter" };
    const juce::String stereoMono { "Stereo_Mono" };
    const juce::String shuffle { "Shuffle" };
    const juce::String dryWet { "Dry_Wet" };
    const juce::String smoother { "Smoother" };
    const juce::String quantization { "Quantization" };
    const juce::String sequencerLenght { "Sequencer_Lenght" };
    const juce::String keyLock { "key_Lock" };
    const juce::String keyLockReset { "keyLock_Reset" };
    const juce::String densityReset { "Density_Reset" };
    const juce::String densityCounter { "Density_Counter" };
    const juce::String densityRandom { "Density_Random" };
    const juce::String moveSequenceLeft { "Move_Sequence_Left" };
    const juce::String moveSequenceRight { "Move_Sequence_Right" };
    const juce::String rangeLoopLeft { "Range_Loop_Left" };
    const juce::String rangeLoopRight { "Range_Loop_Right" };
    const juce::String disintegration { "Disintegration" };
    const juce::String grow { "Grow" };
    const juce::String factoryPresets { "Factory_Presets" };
    const juce::String midiOutPanel { "Midi_Out_Panel" };
    const juce::String linkSequences { "Link_Sequences" };
    const juce::String copySequenceToRight { "Copy_Sequence_To_Right" };
    const juce::String copySequenceToLeft { "Copy_Sequence_To_Left" };
    // The sixteen quick presets take slots 31 to 46, so a preset's slot is 30 plus its number. For
    // example, quickPreset5 is slot 35.
    const juce::String quickPreset1 { "Quick_Preset_1" };
    const juce::String quickPreset2 { "Quick_Preset_2" };
    const juce::String quickPreset3 { "Quick_Preset_3" };
    const juce::String quickPreset4 { "Quick_Preset_4" };
    const juce::String quickPreset5 { "Quick_Preset_5" };
    const juce::String quickPreset6 { "Quick_Preset_6" };
    const juce::String quickPreset7 { "Quick_Preset_7" };
    const juce::String quickPreset8 { "Quick_Preset_8" };
    const juce::String quickPreset9 { "Quick_Preset_9" };
    const juce::String quickPreset10 { "Quick_Preset_10" };
    const juce::String quickPreset11 { "Quick_Preset_11" };
    const juce::String quickPreset12 { "Quick_Preset_12" };
    const juce::String quickPreset13 { "Quick_Preset_13" };
    const juce::String quickPreset14 { "Quick_Preset_14" };
    const juce::String quickPreset15 { "Quick_Preset_15" };
    const juce::String quickPreset16 { "Quick_Preset_16" };
}

// Defined in this translation unit after the names it copies, so static initialisation
// runs in the right order.
const std::array<MidiLearnTarget, numMidiLearnTargets> midiLearnTargets {{
    { 0, KWIdentifiers::globalDice },
    { 1, KWIdentifiers::resetSequence },
    { 2, KWIdentifiers::flowMode },
    { 3, KWIdentifiers::complexity },
    { 4, KWIdentifiers::motion },
    { 5, KWIdentifiers::byPassToggle },
    { 6, KWIdentifiers::byPassAcross },
    { 7, KWIdentifiers::infinityToggle },
    { 8, KWIdentifiers::infinityCounter },
    { 9, KWIdentifiers::stereoMono },
    { 10, KWIdentifiers::shuffle },
    { 11, KWIdentifiers::dryWet },
    { 12, KWIdentifiers::smoother },
    { 13, KWIdentifiers::quantization },
    { 14, KWIdentifiers::sequencerLenght },
    { 15, KWIdentifiers::keyLock },
    { 16, KWIdentifiers::keyLockReset },
    { 17, KWIdentifiers::densityReset },
    { 18, KWIdentifiers::densityCounter },
    { 19, KWIdentifiers::densityRandom },
    { 20, KWIdentifiers::moveSequenceLeft },
    { 21, KWIdentifiers::moveSequenceRight },
    { 22, KWIdentifiers::rangeLoopLeft },
    { 23, KWIdentifiers::rangeLoopRight },
    { 24, KWIdentifiers::disintegration },
    { 25, KWIdentifiers::grow },
    { 26, KWIdentifiers::factoryPresets },
    { 27, KWIdentifiers::midiOutPanel },
    { 28, KWIdentifiers::linkSequences },
    { 29, KWIdentifiers::copySequenceToRight },
    { 30, KWIdentifiers::copySequenceToLeft },
    { 31, KWIdentifiers::quickPreset1 },
    { 32, KWIdentifiers::quickPreset2 },
    { 33, KWIdentifiers::quickPreset3 },
    { 34, KWIdentifiers::quickPreset4 },
    { 35, KWIdentifiers::quickPreset5 },
    { 36, KWIdentifiers::quickPreset6 },
    { 37, KWIdentifiers::quickPreset7 },
    { 38, KWIdentifiers::quickPreset8 },
    { 39, KWIdentifiers::quickPreset9 },
    { 40, KWIdentifiers::quickPreset10 },
    { 41, KWIdentifiers::quickPreset11 },
    { 42, KWIdentifiers::quickPreset12 },
    { 43, KWIdentifiers::quickPreset13 },
    { 44, KWIdentifiers::quickPreset14 },
    { 45, KWIdentifiers::quickPreset15 },
    { 46, KWIdentifiers::quickPreset16 },
}};

// Index i is the length of KWNoteLength value i as a fraction of a whole note. Each triplet is two
// thirds of its straight value: eighthTriplet at index 6 is 1/12, which is 2/3 of 1/8. std::array
// zero-fills any missing initialiser, so the list must keep all twelve entries.
const std::array<double, numNoteLengths> noteLengthFractions {
    1.0, 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0, 1.0 / 6.0, 1.0 / 8.0,
    1.0 / 12.0, 1.0 / 16.0, 1.0 / 24.0, 1.0 / 32.0, 1.0 / 48.0, 1.0 / 64.0
};

// Index i labels noteLengthFractions[i], and a trailing "T" marks a triplet. A StringArray is not
// checked against numNoteLengths, so its twelve entries are kept in step by hand.
const juce::StringArray quantizationNames {
    "1/1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T", "1/64"
};

juce::File appDataFolder()
{
    // Every call builds the path afresh from the platform location. Anyone writing here must
    // create the folders first, because the path may not exist yet.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kestrelwave")
        .getChildFile ("Morvane");
}
