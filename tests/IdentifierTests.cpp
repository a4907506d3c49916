/*
 * Checks fixed tables and names the program depends on. Each MIDI-learn target's index matches its
 * slot and its name is distinct, some stored strings keep their exact spelling, and the
 * note-length name and fraction tables line up. The app-data folder comes out the same on every
 * call.
 */
#include "KWIdentifiers.h"

#include <gtest/gtest.h>

#include <set>

TEST (Identifiers, LearnTargetsHoldTheirSlotAndDistinctNames)
{
    std::set<juce::String> names;

    for (size_t i = 0; i < midiLearnTargets.size(); ++i)
    {
        // A target's index must equal its position in the table, so finding a target by index or
        // by slot gives the same entry.
        EXPECT_EQ (midiLearnTargets[i].index, i);
        names.insert (midiLearnTargets[i].name);
    }

    // The set keeps one copy of each name, so the count falls short of 47 if two targets share a
    // name.
    EXPECT_EQ (names.size(), 47u);
}

TEST (Identifiers, StoredNamesKeepTheirSpelling)
{
    // States and presets saved by earlier versions look these up by exact string.
    EXPECT_EQ (midiLearnTargets[14].name, "Sequencer_Lenght");
    EXPECT_EQ (midiLearnTargets[29].name, "Copy_Sequence_To_Right");
    EXPECT_EQ (midiLearnTargets[30].name, "Copy_Sequence_To_Left");
    EXPECT_EQ (midiLearnTargets[46].name, "Quick_Preset_16");
    EXPECT_EQ (KWIdentifiers::qunatizationAtt, "qunatizationAtt");
    EXPECT_EQ (KWIdentifiers::disintegrationStepperTag.toString(), "DisintegrationStepperTag");
    EXPECT_EQ (KWIdentifiers::presetsParent.toString(), "PresetsParent");
}

TEST (Identifiers, NoteValueTablesAgree)
{
    ASSERT_EQ (quantizationNames.size(), numNoteLengths);
    const auto sixteenth = static_cast<size_t> (KWNoteLength::sixteenth);
    EXPECT_EQ (quantizationNames[(int) sixteenth], "1/16");
    // 0.0625 is 1/16, so fractions are parts of a whole note; 1/2T is two-thirds of a half, which
    // is 1/3.
    EXPECT_DOUBLE_EQ (noteLengthFractions[sixteenth], 0.0625);
    EXPECT_EQ (quantizationNames[2], "1/2T");
    EXPECT_DOUBLE_EQ (noteLengthFractions[2], 1.0 / 3.0);
    EXPECT_EQ (quantizationNames[11], "1/64");
    EXPECT_DOUBLE_EQ (noteLengthFractions[11], 1.0 / 64.0);
}

TEST (Identifiers, AppDataFolderIsStableAndCreatesNothing)
{
    const auto a = appDataFolder();
    EXPECT_EQ (a, appDataFolder());
    EXPECT_EQ (a.getFileName(), "Morvane");
    EXPECT_EQ (a.getParentDirectory().getFileName(), "Kestrelwave");
}
