#include "KWFactoryPresets.h"
#include "KWFactoryPresetsPanel.h"
#include "KWPresetsPanel.h"
#include "KWProcessor.h"
#include "KWQuickPresetsPanel.h"
#include "KWSequencer.h"
#include "PresetsTestFolder.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

// The presets overlay, the factory presets overlay and the quick presets bar, driven the way a
// user drives them, on processors whose presets file lives in a test folder.

namespace
{
/** A processor with its presets in the given folder, and the three panels on it. */
struct Instance
{
    explicit Instance (const juce::File& presetsFolder)
        : folder (presetsFolder),
          processor (std::make_unique<KWProcessor>()),
          presets (std::make_unique<KWPresetsPanel> (manager())),
          quick (std::make_unique<KWQuickPresetsPanel> (manager()))
    {
        presets->setBounds (0, 0, 400, 600);
        quick->setBounds (0, 0, 1000, 60);
        state().loadPresetsFile();
    }

    KWManager& manager() { return processor->manager; }
    KWState& state() { return processor->manager.state; }

    /** Saves the current pattern from the overlay under name; true when no alert showed. */
    bool saveFromOverlay (const juce::String& name)
    {
        presets->prepareToShow();
        presets->nameEditor->setText (name, true);
        presets->saveButton->triggerClick();
        settle();
        return ! presets->alertWindow->isVisible();
    }

    /** Lets the deferred list refresh and the queued clicks run. */
    static void settle()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&] { done = true; });
        testing_support::runMessageLoopUntil ([&] { return done; });
    }

    juce::StringArray presetNames()
    {
        juce::StringArray names;

        for (const auto& child : state().getPresetsTree())
            names.add (child.getType().toString());

        return names;
    }

    KWPresetItem* row (int index)
    {
        presets->refreshList();
        return dynamic_cast<KWPresetItem*> (presets->presetsList->getComponentForRowNumber (index));
    }

    KWPresetItem* rowNamed (const juce::String& name)
    {
        presets->refreshList();

        for (int i = 0; i < presets->getNumRows(); ++i)
            if (auto* item = row (i); item != nullptr && item->nameLabel.getText() == name)
                return item;

        return nullptr;
    }

    juce::TextButton& quickButton (int slot) { return quick->presetSelector->presetButtons[(size_t) slot]; }

    juce::StringArray quickTexts()
    {
        juce::StringArray texts;

        for (auto& b : quick->presetSelector->presetButtons)
            texts.add (b.getButtonText());

        return texts;
    }

    /** True when the first sequence holds factory preset index's step levels. */
    bool holdsFactoryPreset (int index)
    {
        const auto preset = KWFactoryPresets::getInstance().getPreset (index);

        for (int step = 0; step < KWSequencer::numSteps; ++step)
            if (processor->firstSequencer.steps[(size_t) step]->getLevel() != (float) (double) preset[KWSequencer::levelKey (step, 0)])
                return false;

        return true;
    }

    const KWPresetsFile::ScopedDefaultFolder folder;
    std::unique_ptr<KWProcessor> processor;
    std::unique_ptr<KWPresetsPanel> presets;
    std::unique_ptr<KWQuickPresetsPanel> quick;
};

/** Clicks the button the way the mouse does, and lets the click run. */
void click (juce::Button& button)
{
    button.triggerClick();
    Instance::settle();
}

const juce::Identifier currentActiveFactoryPreset ("currentActiveFactoryPreset");
const juce::Identifier currentActiveFactoryPresetPage ("currentActiveFactoryPresetPage");
} // namespace

//==============================================================================
TEST (PresetsOverlay, NamesThatCannotBeElementNamesRaiseTheAlertAndSaveNothing)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);

    const struct { const char* name; bool saves; } cases[] = {
        { "two words", false }, { "9lives", false }, { "a/b", false }, { "R&B", false }, { "x ", false },
        { "Groove_1", true }, { "_intro", true }, { "verse.2-b", true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p.saveFromOverlay (c.name), c.saves) << c.name;
        EXPECT_EQ (p.presetNames().contains (c.name), c.saves) << c.name;
    }

    // Typing after a refusal hides the alert at once; an empty name does nothing at all.
    p.saveFromOverlay ("R&B");
    p.presets->nameEditor->insertTextAtCaret ("x");
    Instance::settle();
    EXPECT_FALSE (p.presets->alertWindow->isVisible());

    EXPECT_TRUE (p.saveFromOverlay (""));
    EXPECT_EQ (p.presetNames().size(), 3);
}

TEST (PresetsOverlay, AnAcceptedNameSurvivesTheFileAndTheStateChunk)
{
    // Letters beyond ASCII are taken, and work everywhere: never accepted here and lost later
    // by a reload or a state restore.
    for (auto name : { "Caf\xc3\xa9", "\xce\xa9mega", "na\xc3\xafve_2", "\xe5\x90\x8d\xe5\x89\x8d" })
    {
        const auto text = juce::String::fromUTF8 (name);
        PresetsTestFolder temp;
        juce::MemoryBlock chunk;

        {
            Instance p (temp.folder);

            ASSERT_TRUE (p.saveFromOverlay (text)) << name;

            p.processor->getStateInformation (chunk);
        }

        Instance reloaded (temp.folder);
        EXPECT_NE (reloaded.rowNamed (text), nullptr) << "the presets file keeps " << name;

        temp.presetsFile().deleteFile();
        reloaded.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_NE (reloaded.rowNamed (text), nullptr) << "the state chunk keeps " << name;
    }
}

TEST (PresetsOverlay, SavingOverANameKeepsItsPlaceReturnSavesAndClosesTheOverlay)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);

    for (auto name : { "First", "Middle", "Last" })
        p.saveFromOverlay (name);

    p.state().loadFactoryPreset (5);
    p.manager().setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    p.presets->prepareToShow();
    p.presets->nameEditor->setText ("Middle", true);
    p.presets->nameEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    Instance::settle();

    EXPECT_EQ (p.presetNames(), juce::StringArray ("First", "Middle", "Last"));
    EXPECT_EQ (p.manager().currentExtraPanel.load(), KWExtraPanel::noPanel);

    p.state().loadFactoryPreset (9);
    p.presets->refreshList();
    p.presets->loadPresetOfRow (1);
    EXPECT_TRUE (p.holdsFactoryPreset (5));
}

TEST (PresetsOverlay, DeletingTheLastRowWithItsOwnButton)
{
    // The refresh that drops the row runs after the row's click handler has returned (this
    // test also runs under AddressSanitizer).
    PresetsTestFolder temp;
    Instance p (temp.folder);

    for (auto name : { "A", "B", "C" })
        p.saveFromOverlay (name);

    for (int expected = 2; expected >= 0; --expected)
    {
        auto* last = p.row (expected);
        ASSERT_NE (last, nullptr);
        click (last->removeButton);

        EXPECT_EQ (p.presetNames().size(), expected);
        EXPECT_EQ (p.presets->getNumRows(), expected);
        EXPECT_EQ (temp.readFile().getNumChildren(), expected);
    }
}

TEST (PresetsOverlay, RenameAndSlotChoiceAddressThePresetByName)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);

    for (auto name : { "A", "B" })
        p.saveFromOverlay (name);

    p.row (0)->nameLabel.setText ("My groove", juce::sendNotificationSync);
    Instance::settle();
    EXPECT_EQ (temp.readFile().getChildWithName ("A")["newName"].toString(), "My groove");
    EXPECT_NE (p.rowNamed ("My groove"), nullptr);

    // Slot 3 goes to A, then to B: A loses it, and both rows show it after the refresh.
    p.row (0)->quickPresetCombo.setSelectedId (4);
    Instance::settle();
    p.row (1)->quickPresetCombo.setSelectedId (4);
    Instance::settle();

    EXPECT_EQ (p.row (0)->quickPresetCombo.getSelectedId(), 1);
    EXPECT_EQ (p.row (1)->quickPresetCombo.getSelectedId(), 4);
    EXPECT_EQ (p.quickButton (2).getButtonText(), "3");

    // A later save under the element name still overwrites the renamed preset.
    p.saveFromOverlay ("A");
    EXPECT_EQ (p.presetNames(), juce::StringArray ("A", "B"));
}

TEST (PresetsOverlay, TwoInstancesNeverActOnTheWrongPresetNorDropEachOthers)
{
    PresetsTestFolder temp;
    Instance a (temp.folder), b (temp.folder);

    for (int i = 0; i < 3; ++i)
    {
        a.state().loadFactoryPreset (i);
        a.saveFromOverlay ("P" + juce::String (i));
    }

    // a's list shows P0 P1 P2; b, behind a's back, deletes P0 and adds its own.
    a.presets->refreshList();
    auto* rowOfP1 = dynamic_cast<KWPresetItem*> (a.presets->presetsList->getComponentForRowNumber (1));
    auto* rowOfP2 = dynamic_cast<KWPresetItem*> (a.presets->presetsList->getComponentForRowNumber (2));
    ASSERT_TRUE (rowOfP1 != nullptr && rowOfP2 != nullptr);

    b.state().loadPresetsFile();
    b.state().deletePreset (0);
    b.state().loadFactoryPreset (20);
    b.saveFromOverlay ("FromB");

    // Row 2 of a's list is P2 whatever the file's order is now.
    a.state().loadFactoryPreset (30);
    a.presets->loadPresetOfRow (2);
    EXPECT_TRUE (a.holdsFactoryPreset (2));

    click (rowOfP1->removeButton);

    juce::StringArray inFile;
    for (const auto& child : temp.readFile())
        inFile.add (child.getType().toString());

    EXPECT_EQ (inFile, juce::StringArray ("P2", "FromB"));
    EXPECT_EQ (a.presetNames(), inFile);
    EXPECT_EQ (a.presets->getNumRows(), 2);

    // A row whose preset another instance removed changes nothing when used.
    b.state().loadPresetsFile();
    b.state().deletePreset (0);
    a.row (0)->nameLabel.setText ("ghost", juce::sendNotificationSync);
    Instance::settle();
    EXPECT_FALSE (temp.readFile().getChildWithName ("P2").isValid());
    EXPECT_EQ (temp.readFile().getNumChildren(), 1);
}

TEST (PresetsOverlay, TheDelayedFocusCallOutlivesNoPanel)
{
    PresetsTestFolder temp;
    auto p = std::make_unique<Instance> (temp.folder);
    p->presets->prepareToShow();
    p->presets.reset();

    bool later = false;
    juce::Timer::callAfterDelay (400, [&] { later = true; });
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return later; }));
}

//==============================================================================
TEST (QuickPresetsBar, EmptySlotStoresAClickRecallsADeletedPresetFreesItsSlot)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);

    EXPECT_EQ (p.quickTexts(), juce::StringArray::fromTokens ("+ + + + + + + + + + + + + + + +", false));
    EXPECT_EQ (p.quickButton (0).getComponentID(), "Quick_Preset_1");
    EXPECT_EQ (p.quickButton (15).getComponentID(), "Quick_Preset_16");
    EXPECT_EQ (p.quick->playButton, nullptr) << "the play button is the standalone program's";

    p.state().loadFactoryPreset (4);
    click (p.quickButton (4));
    EXPECT_EQ (p.presetNames(), juce::StringArray ("QuickPreset_5"));
    EXPECT_EQ (p.quickButton (4).getButtonText(), "5");
    EXPECT_EQ (p.quick->presetSelector->currentPresetIndex, 5);

    p.state().loadFactoryPreset (8);
    click (p.quickButton (4));
    EXPECT_TRUE (p.holdsFactoryPreset (4));

    // A plain save from the overlay leaves no button current.
    p.saveFromOverlay ("Plain");
    EXPECT_LE (p.quick->presetSelector->currentPresetIndex, 0);

    click (p.row (0)->removeButton);
    EXPECT_EQ (p.quickButton (4).getButtonText(), "+");
}

TEST (QuickPresetsBar, NoButtonShowsASlotThatNoPresetHolds)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);

    p.state().loadFactoryPreset (1);
    click (p.quickButton (2));
    p.state().loadFactoryPreset (6);
    click (p.quickButton (6));

    // Saving over the preset on slot 3 takes it off its slot: the button says so at once.
    p.saveFromOverlay ("QuickPreset_3");
    EXPECT_EQ (p.quickButton (2).getButtonText(), "+");
    EXPECT_EQ (p.quickButton (6).getButtonText(), "7");

    // A button that still shows a number no preset holds stores there; it never loads the
    // first preset of the file.
    p.quickButton (2).setButtonText ("3");
    p.state().loadFactoryPreset (12);
    click (p.quickButton (2));
    EXPECT_TRUE (p.holdsFactoryPreset (12));
    EXPECT_EQ (p.state().getQuickPresetOfPreset (p.state().getPresetIndexForQuickPreset (2)), 4);
}

TEST (QuickPresetsBar, TheCurrentSlotComesBackWithItsPatternAfterARestart)
{
    struct Case
    {
        const char* what;
        std::function<void (Instance&)> before;   // on an instance that just stored slots 1 and 2
        int currentButton;                        // the green one after the restart; 0: none
    };

    const Case cases[] = {
        { "the preset just stored on slot 2", [] (Instance&) {}, 2 },
        { "slot 1 loaded again", [] (Instance& p) { click (p.quickButton (0)); }, 1 },
        { "slot 1 loaded, then a step drawn", [] (Instance& p)
          {
              click (p.quickButton (0));
              p.processor->firstSequencer.steps[3]->setValue (0.25f);
          }, 0 },
        { "a factory preset loaded", [] (Instance& p) { p.state().loadFactoryPreset (20); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetsTestFolder temp;
        juce::MemoryBlock chunk;

        {
            Instance p (temp.folder);
            p.state().loadFactoryPreset (3);
            click (p.quickButton (0));
            p.state().loadFactoryPreset (9);
            click (p.quickButton (1));
            c.before (p);
            p.processor->getStateInformation (chunk);
        }

        const auto presetsFile = temp.presetsFile().loadFileAsString();

        // The program starts again: a new processor takes the state it kept.
        Instance restarted (temp.folder);
        restarted.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        Instance::settle();

        EXPECT_EQ (restarted.quickTexts()[0], "1");
        EXPECT_EQ (restarted.quickTexts()[1], "2");
        EXPECT_EQ (restarted.quick->presetSelector->currentPresetIndex, c.currentButton);
        EXPECT_EQ (temp.presetsFile().loadFileAsString(), presetsFile) << "the presets file changed";
    }
}

TEST (QuickPresetsBar, ANewQuickPresetNeverOverwritesOneOfTheSameName)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);

    // QuickPreset_5, made on slot 5, moved to slot 8 in the overlay.
    p.state().loadFactoryPreset (3);
    click (p.quickButton (4));
    p.row (0)->quickPresetCombo.setSelectedId (9);
    Instance::settle();
    ASSERT_EQ (p.quickButton (4).getButtonText(), "+");

    p.state().loadFactoryPreset (10);
    click (p.quickButton (4));

    EXPECT_EQ (p.presetNames(), juce::StringArray ("QuickPreset_5", "QuickPreset_5_2"));
    click (p.quickButton (7));
    EXPECT_TRUE (p.holdsFactoryPreset (3)) << "the moved preset is intact";
    click (p.quickButton (4));
    EXPECT_TRUE (p.holdsFactoryPreset (10));
}

//==============================================================================
TEST (FactoryPresetsOverlay, SelectionAndPageLiveInTheState)
{
    PresetsTestFolder temp;
    Instance p (temp.folder);
    KWFactoryPresetsPanel panel (p.manager());
    auto& root = p.processor->valueTreeState.state;

    const auto lit = [&]
    {
        juce::Array<int> on;
        for (int i = 0; i < KWFactoryPresetsPanel::numPresets; ++i)
            if (panel.presetButtons[(size_t) i]->getToggleState())
                on.add (i);
        return on;
    };

    // A fresh instance shows the twelfth, which its first open loaded, without writing it:
    // showing the overlay changes no state.
    EXPECT_FALSE (root.hasProperty (currentActiveFactoryPreset));
    EXPECT_EQ (lit(), juce::Array<int> (11));

    // A setting changed before any load by click keeps the mark.
    p.manager().anyParamterChange();
    Instance::settle();
    EXPECT_FALSE (root.hasProperty (currentActiveFactoryPreset));
    EXPECT_EQ (lit(), juce::Array<int> (11));

    click (*panel.rightArrowButton);
    click (*panel.presetButtons[24]);
    EXPECT_TRUE (p.holdsFactoryPreset (24));
    EXPECT_EQ ((int) root[currentActiveFactoryPreset], 24);
    EXPECT_EQ ((int) root[currentActiveFactoryPresetPage], 1);

    // Another panel on the same state (the editor reopened) shows page 1 with preset 25 lit.
    {
        KWFactoryPresetsPanel reopened (p.manager());
        EXPECT_EQ (reopened.currentPage, 1);
        EXPECT_TRUE (reopened.presetButtons[24]->getToggleState());
        EXPECT_TRUE (reopened.presetButtons[24]->isVisible());
    }

    // The first change after the load clears the mark.
    p.manager().anyParamterChange();
    Instance::settle();
    EXPECT_EQ ((int) root[currentActiveFactoryPreset], 255);
    EXPECT_TRUE (lit().isEmpty());

    // A state that says none (restored from the host) turns off the button that was lit.
    root.setProperty (currentActiveFactoryPreset, 7, nullptr);
    panel.refreshFromState();
    EXPECT_EQ (lit(), juce::Array<int> (7));
    root.setProperty (currentActiveFactoryPreset, 255, nullptr);
    panel.refreshFromState();
    EXPECT_TRUE (lit().isEmpty());
    EXPECT_FLOAT_EQ (panel.presetButtons[7]->getAlpha(), 0.4f);
}
