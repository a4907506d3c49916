/*
 * Tests the user preset store against a fake processor, each test in a temporary folder whose
 * presets file one or two instances share. FakeInstance gives the store callbacks that read a
 * state tree, write one pattern value and a fixed mix into a preset, apply a preset back into that
 * value, and record every (quick index, change) announcement in order. The tests drive the store's
 * public calls, then compare the tree in memory, the applied presets, the announcements and the
 * file read back from disk, including when two instances write in turn or the file is damaged or
 * missing.
 */
#include "KWUserPresets.h"
#include "PresetsTestFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** A stand-in for the processor: a state tree, a pattern of one value and a record of
        every announcement and applied preset. */
    struct FakeInstance
    {
        // The store is built from makeModel before the constructor body runs; presets is the last
        // field, so state, pattern, applied and announced are already initialized when the
        // callbacks capturing this are made.
        explicit FakeInstance (const juce::File& folder)
            : presets (makeModel(), folder)
        {
        }

        KWUserPresets::Model makeModel()
        {
            KWUserPresets::Model model;
            model.getStateTree = [this] { return state; };
            model.writePreset = [this] (juce::ValueTree& preset)
            {
                // Only one slider property and the mix go into a preset, so a test can tell which
                // instance's pattern a saved preset carries by reading this property back.
                preset.setProperty ("SequencerSlidersTag0Index0", pattern, nullptr);
                preset.setProperty ("dryWetAtt", 0.5, nullptr);
            };
            model.applyPreset = [this] (const juce::ValueTree& preset)
            {
                // Applying copies that property back into pattern and records the preset's element
                // name, so tests see both which preset loaded and which version of it.
                pattern = (double) preset["SequencerSlidersTag0Index0"];
                applied.push_back (preset.getType().toString());
            };
            // Every announcement is kept in call order; tests compare whole sequences, so an
            // extra, missing or reordered announcement fails them.
            model.announce = [this] (int quickIndex, int change) { announced.push_back ({ quickIndex, change }); };
            return model;
        }

        // Names come back in tree order, which lets tests check where a saved preset was placed.
        juce::StringArray presetNames()
        {
            juce::StringArray names;

            for (const auto& child : presets.getPresetsTree())
                names.add (child.getType().toString());

            return names;
        }

        juce::ValueTree state { "PARAMETERS" };
        double pattern = 0.0;
        std::vector<juce::String> applied;
        std::vector<std::pair<int, int>> announced;
        KWUserPresets presets;
    };

    using TempFolder = PresetsTestFolder;

    using Announcements = std::vector<std::pair<int, int>>;

    // Reads the slot value stored on the named preset in the file on disk; a preset without the
    // property reads as 0.
    int slotValueInFile (const TempFolder& temp, const char* name)
    {
        return (int) temp.readFile().getChildWithName (name)[KWIdentifiers::quickPresetComboSelected];
    }
}

TEST (UserPresets, AddQuickPresetSavesOnTheSlotAndAnnouncesIt)
{
    TempFolder temp;
    FakeInstance instance (temp.folder);
    instance.pattern = 0.25;

    // Quick index 0 makes QuickPreset_1 with stored slot value 2, and index 15 later makes
    // QuickPreset_16 with 17: the name takes the index plus 1, the stored value the index plus 2.
    instance.presets.addQuickPreset (0);

    EXPECT_EQ (instance.presetNames(), juce::StringArray ("QuickPreset_1"));
    EXPECT_EQ (instance.presets.getQuickPresetOfPreset (0), 2);
    EXPECT_EQ (instance.presets.getCurrentQuickPreset(), 0);
    // The expected sequence starts with the added slot's code 2, then code 3 and one entry per
    // preset in the tree.
    EXPECT_EQ (instance.announced, (Announcements { { 0, 2 }, { 0, 3 }, { 0, 0 }, { 0, 0 } }));
    EXPECT_EQ (slotValueInFile (temp, "QuickPreset_1"), 2);
    EXPECT_DOUBLE_EQ ((double) temp.readFile().getChild (0)["SequencerSlidersTag0Index0"], 0.25);

    instance.presets.addQuickPreset (15);
    EXPECT_EQ (instance.presetNames(), juce::StringArray ("QuickPreset_1", "QuickPreset_16"));
    EXPECT_EQ (instance.presets.getQuickPresetOfPreset (1), 17);
}

TEST (UserPresets, SavingOverAPresetKeepsItsPlaceAndNameButTakesItOffItsSlot)
{
    TempFolder temp;
    FakeInstance instance (temp.folder);
    instance.presets.savePreset ("First", 0);
    instance.presets.addQuickPreset (2);
    instance.presets.savePreset ("Last", 0);
    // The rename is set in memory and written out, so the file holds newName before the preset is
    // saved over.
    instance.presets.getPresetsTree().getChild (1).setProperty ("newName", "My groove", nullptr);
    instance.presets.savePresetsFile();

    instance.pattern = 0.75;
    instance.announced.clear();
    // Saving under an existing name keeps position 1 and its newName, and sets the stored slot
    // value to 1, which frees slot 2.
    instance.presets.savePreset ("QuickPreset_3", 0);

    EXPECT_EQ (instance.presetNames(), juce::StringArray ("First", "QuickPreset_3", "Last"));
    EXPECT_EQ (instance.presets.getQuickPresetOfPreset (1), 1);
    EXPECT_EQ (instance.announced, (Announcements { { -2, 2 }, { 0, 3 }, { -1, 0 }, { -1, 0 }, { -1, 0 } }))
        << "every slot is announced again, and slot 2 no more";

    const auto inFile = temp.readFile().getChild (1);
    EXPECT_EQ (inFile["newName"].toString(), "My groove");
    EXPECT_EQ ((int) inFile[KWIdentifiers::quickPresetComboSelected], 1);
    EXPECT_DOUBLE_EQ ((double) inFile["SequencerSlidersTag0Index0"], 0.75);
}

TEST (UserPresets, NamesThatCannotBeElementNamesSaveNothing)
{
    TempFolder temp;
    FakeInstance instance (temp.folder);

    // An empty name, a space, a leading digit, a slash and an ampersand all fail as XML element
    // names, so no preset, announcement or file appears.
    for (auto name : { "", "two words", "9lives", "a/b", "R&B" })
        instance.presets.savePreset (name, 0);

    EXPECT_TRUE (instance.presetNames().isEmpty());
    EXPECT_TRUE (instance.announced.empty());
    EXPECT_FALSE (temp.presetsFile().exists());
}

TEST (UserPresets, AssigningATakenSlotMovesItEvenFromAnotherInstancesPreset)
{
    TempFolder temp;
    FakeInstance here (temp.folder), there (temp.folder);

    here.presets.savePreset ("A", 0);
    here.presets.savePreset ("B", 0);
    // Slot value 3 on B takes it off A, which drops to 1, the value that means no slot.
    here.presets.assignQuickPresetAndSave (0, 3);

    // Another instance puts its own new preset on slot value 5.
    there.presets.loadPresetsFile();
    there.presets.savePreset ("C", 0);
    there.presets.assignQuickPresetAndSave (2, 5);

    here.announced.clear();
    // The announcements include index 3, so this instance reads C from the file even though it
    // never loaded the file after C was saved.
    here.presets.assignQuickPresetAndSave (1, 3);
    EXPECT_EQ (here.presets.getQuickPresetOfPreset (0), 1);
    EXPECT_EQ (here.presets.getQuickPresetOfPreset (1), 3);
    EXPECT_EQ (here.announced, (Announcements { { 0, 3 }, { -1, 0 }, { 1, 0 }, { 3, 0 } }))
        << "code 3, then every preset of the file, C included";

    here.presets.assignQuickPresetAndSave (0, 5);
    EXPECT_EQ (slotValueInFile (temp, "A"), 5);
    EXPECT_EQ (slotValueInFile (temp, "B"), 3);
    EXPECT_EQ (slotValueInFile (temp, "C"), 1);

    // "-" frees the preset's slot.
    here.presets.assignQuickPresetAndSave (0, 1);
    EXPECT_EQ (slotValueInFile (temp, "A"), 1);
}

TEST (UserPresets, QuickSlotLookupTakesTheLastHolderOrTheFirstPreset)
{
    TempFolder temp;
    temp.folder.createDirectory();
    temp.presetsFile().replaceWithText (
        "<Hand><A quickPresetComboSelected=\"4\"/><B/><C quickPresetComboSelected=\"4\"/><D quickPresetComboSelected=\"1\"/></Hand>");
    FakeInstance instance (temp.folder);
    instance.presets.loadPresetsFile();

    // A and C both hold value 4 for quick index 2; lookup returns C at index 2, the last holder,
    // and an unheld slot returns 0.
    EXPECT_EQ (instance.presets.getPresetIndexForQuickPreset (2), 2);
    EXPECT_EQ (instance.presets.getPresetIndexForQuickPreset (0), 0);
    // B has no slot property and index 9 is past the end; both read as 0.
    EXPECT_EQ (instance.presets.getQuickPresetOfPreset (1), 0);
    EXPECT_EQ (instance.presets.getQuickPresetOfPreset (9), 0);
    EXPECT_EQ (instance.announced, (Announcements { { 0, 3 }, { 2, 0 }, { -2, 0 }, { 2, 0 }, { -1, 0 } }));

    instance.announced.clear();
    instance.presets.loadQuickPreset (2);
    // No preset holds quick index 7, so the first preset A is applied, yet both loads announce
    // their own index with code 2.
    instance.presets.loadQuickPreset (7);
    EXPECT_EQ (instance.applied, (std::vector<juce::String> { "C", "A" })) << "an empty slot loads the first preset";
    EXPECT_EQ (instance.announced, (Announcements { { 2, 2 }, { 2, 2 } }));
}

TEST (UserPresets, DeleteAnnouncesOnlyASlotThatWasHeld)
{
    TempFolder temp;
    FakeInstance instance (temp.folder);
    instance.presets.savePreset ("Plain", 0);
    instance.presets.addQuickPreset (4);
    instance.announced.clear();

    // Each delete announces every slot again after it.
    instance.presets.deletePreset (0);
    // Deleting the preset without a slot announces no slot change, only code 3 and the remaining
    // preset's slot 4.
    EXPECT_EQ (instance.announced, (Announcements { { 0, 3 }, { 4, 0 } }));
    EXPECT_EQ (instance.presetNames(), juce::StringArray ("QuickPreset_5"));

    instance.announced.clear();
    instance.presets.deletePreset (0);
    EXPECT_EQ (instance.announced, (Announcements { { 4, 1 }, { 0, 3 } }));
    EXPECT_EQ (temp.readFile().getNumChildren(), 0);

    // Removing slot 7, which nothing holds, is still announced with code 1.
    instance.presets.removeQuickPreset (7);
    EXPECT_EQ (instance.announced.back(), std::make_pair (7, 1));
}

TEST (UserPresets, LoadAppliesThePresetAsTheFileHoldsItNow)
{
    TempFolder temp;
    FakeInstance here (temp.folder), there (temp.folder);
    here.pattern = 0.1;
    here.presets.addQuickPreset (5);
    there.presets.loadPresetsFile();

    // The other instance saves over the preset; this one loads what it saved.
    there.pattern = 0.9;
    // The other instance saves over QuickPreset_6 with pattern 0.9, so loading index 0 here must
    // pick up the file's newer values.
    there.presets.savePreset ("QuickPreset_6", 7);
    here.announced.clear();
    here.presets.loadPreset (0);

    EXPECT_DOUBLE_EQ (here.pattern, 0.9);
    EXPECT_EQ (here.announced, (Announcements { { 5, 2 } })) << "the slot as this instance's copy holds it";
    EXPECT_EQ (here.presets.getCurrentQuickPreset(), 5);

    // No preset behind the index: nothing is applied and nothing announced.
    here.announced.clear();
    // Index 3 is past the end, so applied stays at the one earlier load.
    here.presets.loadPreset (3);
    EXPECT_EQ (here.applied.size(), 1u);
    EXPECT_TRUE (here.announced.empty());
}

TEST (UserPresets, TwoInstancesSavingInTurnBothEndInTheFile)
{
    TempFolder temp;
    FakeInstance first (temp.folder), second (temp.folder);
    first.presets.loadPresetsFile();
    second.presets.loadPresetsFile();

    // The saves alternate between instances that each loaded the file only once, so each save has
    // to keep the other's presets.
    for (int i = 0; i < 4; ++i)
    {
        first.presets.savePreset ("First" + juce::String (i), 0);
        second.presets.addQuickPreset (i);
    }

    const auto file = temp.readFile();
    EXPECT_EQ (file.getNumChildren(), 8);
    EXPECT_EQ (second.presetNames().size(), 8);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (file.getChildWithName ("First" + juce::String (i)).isValid());
        EXPECT_EQ (slotValueInFile (temp, ("QuickPreset_" + juce::String (i + 1)).toRawUTF8()), i + 2);
    }
}

TEST (UserPresets, AnUnreadableFileKeepsThePresetsInMemoryAndOnDisk)
{
    TempFolder temp;
    FakeInstance instance (temp.folder);
    instance.presets.savePreset ("Kept", 0);

    // The text breaks off inside an attribute, so it cannot be parsed as XML.
    const juce::String damaged ("<?xml version=\"1.0\"?>\r\n<PresetsParent>\r\n  <Kept dryWetAtt=\"0.5");
    temp.presetsFile().replaceWithText (damaged);
    instance.announced.clear();
    instance.presets.loadPresetsFile();

    EXPECT_EQ (instance.presetNames(), juce::StringArray ("Kept"));
    EXPECT_EQ (instance.announced, (Announcements { { 0, 3 }, { -1, 0 } }));

    instance.presets.savePreset ("New", 0);
    // The next save keeps the damaged text under a separate file name before writing both presets.
    EXPECT_EQ (temp.folder.getChildFile (KWPresetsFile::unreadableFileName).loadFileAsString(), damaged);
    EXPECT_EQ (temp.readFile().getNumChildren(), 2);

    // A missing file leaves the presets as they are too, and still announces the slots.
    temp.presetsFile().deleteFile();
    instance.announced.clear();
    instance.presets.loadPresetsFile();
    EXPECT_EQ (instance.presetNames(), juce::StringArray ("Kept", "New"));
    EXPECT_EQ (instance.announced.front(), std::make_pair (0, 3));
}

TEST (UserPresets, AQuickPresetNeverOverwritesAPresetOfItsNameEvenOneOnlyTheFileHolds)
{
    TempFolder temp;
    FakeInstance here (temp.folder), there (temp.folder);

    // There, QuickPreset_5 is made on slot 5 and moved to slot 8; here has not seen it.
    there.pattern = 0.25;
    there.presets.addQuickPreset (4);
    // The other instance's QuickPreset_5 starts on stored value 6 for index 4 and then moves to 9.
    there.presets.assignQuickPresetAndSave (0, 9);

    here.pattern = 0.75;
    // Here the same index would make the same name, so it is saved as QuickPreset_5_2 on value 6,
    // leaving the other preset's values untouched.
    here.presets.addQuickPreset (4);

    const auto file = temp.readFile();
    ASSERT_EQ (file.getNumChildren(), 2);
    EXPECT_EQ ((int) file.getChildWithName ("QuickPreset_5")[KWIdentifiers::quickPresetComboSelected], 9);
    EXPECT_DOUBLE_EQ ((double) file.getChildWithName ("QuickPreset_5")["SequencerSlidersTag0Index0"], 0.25);
    EXPECT_EQ ((int) file.getChildWithName ("QuickPreset_5_2")[KWIdentifiers::quickPresetComboSelected], 6);
    EXPECT_DOUBLE_EQ ((double) file.getChildWithName ("QuickPreset_5_2")["SequencerSlidersTag0Index0"], 0.75);
}
