/*
 * Tests that the processor loads factory presets, saves and reloads user and quick presets, and
 * carries presets through its saved state chunk. Each test makes a fresh temporary folder and a
 * TestProcessor that holds a KWPresetsFile::ScopedDefaultFolder for it, then drives the processor
 * through KWState. Results are checked three ways: the step levels and densities of both
 * sequencers against a preset tree (holdsSteps), raw parameter values, and the bytes of
 * getStateInformation. Byte-equal chunks are the proof that a load changed nothing or that two
 * loads agree. The two locale tests run their body once per available locale and restore the
 * previous locale after each run.
 */
#include "KWAudioThread.h"
#include "KWFactoryPresets.h"
#include "KWProcessor.h"
#include "KWSequencer.h"
#include "PresetsTestFolder.h"
#include "StateTestUtilities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

namespace
{
    /** A processor whose user presets live in a test folder of their own. */
    struct TestProcessor
    {
        explicit TestProcessor (const juce::File& presetsFolder)
            : folder (presetsFolder), processor (std::make_unique<KWProcessor>())
        {
        }

        KWState& state() { return processor->manager.state; }
        // Index 0 selects the first sequencer and any other value selects the second. Callers here
        // only pass 0 or 1.
        KWSequencer& sequencer (int i) { return i == 0 ? processor->firstSequencer : processor->secondSequencer; }

        // getRawParameterValue gives the value in the parameter's own range rather than normalised
        // to 0..1. That is why the checks compare against values such as 8.0 or 32.0.
        float parameter (const juce::String& id)
        {
            return processor->valueTreeState.getRawParameterValue (id)->load();
        }

        // Serialises the whole processor state. Tests compare two of these blocks for equality to
        // show that an operation left every setting and preset untouched.
        juce::MemoryBlock chunk()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            return block;
        }

        // Declared before processor, so it is constructed first and destroyed last. The processor
        // therefore sees the test folder during its whole life, including its constructor.
        const KWPresetsFile::ScopedDefaultFolder folder;
        std::unique_ptr<KWProcessor> processor;
    };

    /** True when both sequences hold exactly the preset's step levels and densities. */
    ::testing::AssertionResult holdsSteps (TestProcessor& p, const juce::ValueTree& preset)
    {
        for (int s = 0; s < 2; ++s)
        {
            for (int step = 0; step < KWSequencer::numSteps; ++step)
            {
                // The property is read as a var, then converted to double and then float. This
                // yields the same float the sequencer stores, so the exact != comparison below
                // holds. An absent property reads as 0.
                const auto level = (float) (double) preset[KWSequencer::levelKey (step, s)];
                const auto density = (int) preset[KWSequencer::densityKey (step, s)];

                // Exact comparison. The first mismatching step returns a failure naming the step
                // and the sequence, and later steps are not checked.
                if (p.sequencer (s).steps[(size_t) step]->getLevel() != level)
                    return ::testing::AssertionFailure() << "level of step " << step << " in sequence " << s;

                if (p.sequencer (s).densitySteps[(size_t) step]->getDensity() != density)
                    return ::testing::AssertionFailure() << "density of step " << step << " in sequence " << s;
            }
        }

        return ::testing::AssertionSuccess();
    }
}

TEST (PresetsInProcessor, ANewInstanceStartsFromFactoryPresetTwelveAndCannotUndoIt)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    // Factory indices start at 0 while preset type names count from 1, so index 11 is the tree
    // typed PRESET_012.
    const auto preset = KWFactoryPresets::getInstance().getPreset (11);
    ASSERT_TRUE (preset.hasType ("PRESET_012"));

    EXPECT_TRUE (holdsSteps (p, preset));
    EXPECT_EQ (p.sequencer (0).rangeStart.load(), 0);
    EXPECT_EQ (p.sequencer (0).rangeEnd.load(), 31);
    EXPECT_EQ (p.sequencer (0).sequencerLength.load(), 32);
    // The start-up preset load must not be recorded as an undoable action.
    EXPECT_FALSE (p.processor->undoManager.canUndo());

    const auto chunk = p.chunk();
    // The chunk is XML wrapped in the toolkit's binary format. Its root is PARAMETERS and it
    // carries firstOpenState as "1".
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getStringAttribute ("firstOpenState"), "1");

    // Step levels are stored as attributes of the gateNonAutoParent child. The expected value goes
    // through the same var-to-float narrowing, so both sides carry float precision.
    const auto* saved = xml->getChildByName ("gateNonAutoParent");
    ASSERT_NE (saved, nullptr);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute (KWSequencer::levelKey (5, 1).toString()),
                      (double) (float) (double) preset[KWSequencer::levelKey (5, 1)]);
}

TEST (PresetsInProcessor, FactoryIndexElevenGivesPresetTwelvesSettings)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    // Loading 13 first means preset 11 has to overwrite another preset's settings, not merely
    // match the start-up state.
    p.state().loadFactoryPreset (13);
    p.state().loadFactoryPreset (11);

    EXPECT_TRUE (holdsSteps (p, KWFactoryPresets::getInstance().getPreset (11)));
    EXPECT_FLOAT_EQ (p.parameter ("dryWetAtt"), 1.0f);
    EXPECT_FLOAT_EQ (p.parameter ("SplitActiveButtonAtt"), 1.0f);
    EXPECT_FLOAT_EQ (p.parameter ("flowModeAtt"), 1.0f);
    EXPECT_FLOAT_EQ (p.parameter ("densityCounterAtt"), 0.0f);
    EXPECT_FLOAT_EQ (p.parameter ("qunatizationAtt"), 8.0f); // a sixteenth
    EXPECT_FLOAT_EQ (p.parameter ("smoothAtt"), 0.5f);
    EXPECT_FLOAT_EQ (p.parameter ("sequencerStepsCounterAtt"), 32.0f);
}

TEST (PresetsInProcessor, EveryFactoryPresetLoopsThirtyTwoSixteenthsAndKeepsComplexityAndInfinityCount)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);

    // Complexity and the infinity count are set once before the loop. Every factory load in the
    // loop must therefore leave them as they are.
    for (auto* s : { &p.sequencer (0), &p.sequencer (1) })
    {
        s->setComplexity (KWComplexity::complex);
        s->setInfinityStepperCount (7);
    }

    for (int index = 0; index < KWFactoryPresets::numPresets; ++index)
    {
        SCOPED_TRACE (index);
        // The range is narrowed to 3..9 before every load, so each load has to reset it to 0..31
        // with a length of 32.
        p.sequencer (0).setRange (3, 9);
        p.state().loadFactoryPreset (index);

        EXPECT_TRUE (holdsSteps (p, KWFactoryPresets::getInstance().getPreset (index)));

        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ (p.sequencer (s).rangeStart.load(), 0);
            EXPECT_EQ (p.sequencer (s).rangeEnd.load(), 31);
            EXPECT_EQ (p.sequencer (s).sequencerLength.load(), 32);
            EXPECT_EQ (p.sequencer (s).complexity.load(), KWComplexity::complex);
            EXPECT_EQ (p.sequencer (s).infinityStepperCount.load(), 7);
        }

        EXPECT_FLOAT_EQ (p.parameter ("qunatizationAtt"), 8.0f);
        EXPECT_FLOAT_EQ (p.parameter ("complexModeAtt"), 1.0f) << "the presets' complexity is not applied";
    }
}

TEST (PresetsInProcessor, IndicesOutsideTheFortyChangeNothing)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    p.state().loadFactoryPreset (13);
    const auto before = p.chunk();

    // Both ends of the valid range are probed, with 40 and 41 above it and -1 below it. The chunk
    // must stay byte-identical each time.
    for (int index : { 40, 41, -1 })
    {
        p.state().loadFactoryPreset (index);
        EXPECT_EQ (p.chunk(), before) << index;
    }
}

TEST (PresetsInProcessor, LoadingTheSameFactoryPresetTwiceGivesTheSameState)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    p.state().loadFactoryPreset (39);
    const auto first = p.chunk();

    // Loading 20 in between, then 39 twice, must reproduce the first chunk. This shows a load
    // replaces the state fully and that repeating it adds nothing.
    p.state().loadFactoryPreset (20);
    p.state().loadFactoryPreset (39);
    p.state().loadFactoryPreset (39);
    EXPECT_EQ (p.chunk(), first);
}

TEST (PresetsInProcessor, TwoProcessorsSavingInTurnKeepBothPresets)
{
    PresetsTestFolder temp;
    // Both processors point at the same folder, so each write has to keep the entries the other
    // one wrote.
    TestProcessor a (temp.folder), b (temp.folder);

    for (int i = 0; i < 3; ++i)
    {
        a.state().loadFactoryPreset (i);
        a.state().savePreset ("FromA_" + juce::String (i), 0);
        b.state().loadFactoryPreset (10 + i);
        b.state().addQuickPreset (i);
    }

    const auto file = temp.readFile();
    // Three saved presets plus three quick presets give 6 entries. Quick slot index 2 is stored
    // under the name QuickPreset_3.
    ASSERT_EQ (file.getNumChildren(), 6);
    EXPECT_TRUE (file.getChildWithName ("FromA_2").isValid());
    EXPECT_TRUE (file.getChildWithName ("QuickPreset_3").isValid());

    // What a saved is what b loads.
    b.state().loadPresetsFile();
    // loadPreset takes a position in the presets tree, so the entry named FromA_1 is first located
    // by its index. That entry was saved from factory preset 1.
    b.state().loadPreset (b.state().getPresetsTree().indexOf (b.state().getPresetsTree().getChildWithName ("FromA_1")));
    EXPECT_TRUE (holdsSteps (b, KWFactoryPresets::getInstance().getPreset (1)));
}

TEST (PresetsInProcessor, AQuickPresetAskedForInTheAudioCallbackLoadsOnTheMessageThread)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    // Quick slot 0 receives factory preset 3's pattern. Factory 7 is loaded afterwards so the
    // quick load has something to change.
    p.state().loadFactoryPreset (3);
    p.state().addQuickPreset (0);
    p.state().loadFactoryPreset (7);

    {
        // While this scope is alive, loadQuickPreset only queues the request instead of changing
        // state.
        const KWAudioThread::Scope audioThread;
        p.state().loadQuickPreset (0);
    }

    EXPECT_TRUE (holdsSteps (p, KWFactoryPresets::getInstance().getPreset (7))) << "nothing happens inside the callback";

    // Delivers the queued request. Only now does slot 0's pattern, factory 3, replace factory 7,
    // and the current quick slot become 0.
    p.processor->manager.messageQueue.deliverPending();
    EXPECT_TRUE (holdsSteps (p, KWFactoryPresets::getInstance().getPreset (3)));
    EXPECT_EQ (p.state().currentQuickPreset.load(), 0);
}

TEST (PresetsInProcessor, AUserPresetBringsBackThePatternAndTheMix)
{
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    p.state().loadFactoryPreset (26);
    // The mix settings set here, dry/wet and stereo mode, are saved with the preset. Stereo off
    // later reads back as SplitActiveButtonAtt 0.
    p.processor->manager.volume->setDryWet (0.25f);
    p.processor->manager.volume->setStereoMode (false);
    p.state().savePreset ("Mine", 0);

    p.state().loadFactoryPreset (2);
    p.state().loadPreset (0);

    EXPECT_TRUE (holdsSteps (p, KWFactoryPresets::getInstance().getPreset (26)));
    EXPECT_FLOAT_EQ (p.parameter ("dryWetAtt"), 0.25f);
    EXPECT_FLOAT_EQ (p.parameter ("SplitActiveButtonAtt"), 0.0f);

    // With no preset left anywhere, a quick slot or an index loads nothing at all.
    temp.presetsFile().deleteFile();
    // With the file gone and entry 0 deleted, quick slot 3 and index 0 both find nothing. The
    // checks below show the pattern and mix stay as they were.
    p.state().deletePreset (0);
    p.state().loadQuickPreset (3);
    p.state().loadPreset (0);
    EXPECT_TRUE (holdsSteps (p, KWFactoryPresets::getInstance().getPreset (26)));
    EXPECT_FLOAT_EQ (p.parameter ("dryWetAtt"), 0.25f);
}

TEST (PresetsInProcessor, APresetLackingASettingSetsItsParameterToZero)
{
    // An absent property reads as 0, for the sequence settings as for the mix settings.
    PresetsTestFolder temp;
    TestProcessor p (temp.folder);
    // An empty tree makes every property absent, so each read falls back to 0.
    p.sequencer (0).loadPreset (juce::ValueTree ("Sparse"));
    p.processor->manager.volume->loadPreset (juce::ValueTree ("Sparse"));

    EXPECT_EQ (p.parameter (KWIdentifiers::qunatizationAtt), 1.0f) << "stored note value 0 is the parameter's 1";
    EXPECT_EQ (p.parameter (KWIdentifiers::shuffleAtt), 0.0f);
    EXPECT_EQ (p.parameter (KWIdentifiers::flowModeAtt), 0.0f);
    EXPECT_EQ (p.parameter (KWIdentifiers::dryWetAtt), 0.0f);
    EXPECT_EQ (p.parameter (KWIdentifiers::byPassAtt), 0.0f);
}

namespace
{
/** Runs body in the C and the C.UTF-8 locale (those the system has), the locale restored after
    each: the toolkit's XML reader takes letters beyond ASCII in names in some locales only. */
void inEachLocale (const std::function<void()>& body)
{
    for (const auto* locale : { "C", "C.UTF-8" })
    {
        SCOPED_TRACE (locale);

        // The string that setlocale returns can be overwritten by the next setlocale call, so it
        // is copied before the locale is changed.
        const auto* current = std::setlocale (LC_ALL, nullptr);
        const std::string previousLocale (current != nullptr ? current : "C");

        // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue; // a system without that locale

        // A fatal assertion inside body returns only from the lambda, so the restore below still
        // runs.
        body();
        std::setlocale (LC_ALL, previousLocale.c_str());
    }
}
} // namespace

TEST (PresetsInProcessor, PresetNamesInAnyScriptWorkFromSaveToAReloadedProject)
{
    const char* names[] {
        "Groove",
        "Caf\xc3\xa9",
        "M\xc3\xbcnchen",
        "\xd0\x91\xd0\xb0\xd1\x81",     // Cyrillic
        "\xe9\x9f\xb3\xe6\xa5\xbd",     // CJK
        "\xf0\x9f\x98\x80" "Beat",     // emoji
    };

    inEachLocale ([&]
    {
        PresetsTestFolder temp;
        TestProcessor a (temp.folder);

        // Save: each name under another factory pattern.
        for (int i = 0; i < (int) std::size (names); ++i)
        {
            // Each name is saved with a different factory pattern, index i. Loading the wrong
            // entry would then show up as wrong steps.
            a.state().loadFactoryPreset (i);
            a.state().savePreset (juce::String::fromUTF8 (names[i]), 0);
        }

        // List: every name shows as it was typed.
        auto presets = a.state().getPresetsTree();
        ASSERT_EQ (presets.getNumChildren(), (int) std::size (names));

        // Entries are expected in save order, with child i holding names[i].
        for (int i = 0; i < presets.getNumChildren(); ++i)
            EXPECT_EQ (KWPresetsFile::getPresetName (presets.getChild (i)), juce::String::fromUTF8 (names[i]));

        // Load: each preset brings back its own pattern.
        for (int i = 0; i < (int) std::size (names); ++i)
        {
            // Factory 30 is loaded between the loads so that each loadPreset must visibly change
            // the pattern.
            a.state().loadFactoryPreset (30);
            a.state().loadPreset (i);
            EXPECT_TRUE (holdsSteps (a, KWFactoryPresets::getInstance().getPreset (i))) << names[i];
        }

        // The project's chunk, which carries a copy of the presets, restores in a new instance.
        a.state().loadFactoryPreset (4);
        const auto chunk = a.chunk();
        TestProcessor b (temp.folder);
        // Instance b starts from factory 30. Matching factory 4 afterwards therefore proves the
        // chunk was applied.
        b.state().loadFactoryPreset (30);
        b.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (holdsSteps (b, KWFactoryPresets::getInstance().getPreset (4)));
        EXPECT_EQ (b.state().getPresetsTree().getNumChildren(), (int) std::size (names));

        // The next instance reads the same file, and nothing was moved aside.
        TestProcessor c (temp.folder);
        EXPECT_EQ (c.state().getPresetsTree().getNumChildren(), (int) std::size (names));
        // Exactly one file in the folder means the presets file was read as it was and no second
        // copy was written beside it.
        EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

    });
}

TEST (PresetsInProcessor, AProjectWithPresetNamesWrittenAsTheyAreOpensWithItsPatternAndSettings)
{
    // Earlier builds wrote preset names beyond ASCII as they are into the copy of the presets
    // that a project carries; the toolkit's reader takes such names in some locales only.
    const char* names[] {
        "Caf\xc3\xa9",
        "\xd0\x9c\xd0\xb5\xd0\xbb\xd0\xbe\xd0\xb4\xd0\xb8\xd1\x8f",     // Cyrillic
        "\xe5\xa4\x9c\xe3\x81\xae\xe9\x9f\xb3",                         // CJK
    };

    inEachLocale ([&]
    {
        // Two separate folders are used. openedIn is never written before b opens, so b has no
        // presets file of its own.
        PresetsTestFolder savedIn, openedIn;
        juce::MemoryBlock saved;

        {
            TestProcessor a (savedIn.folder);

            for (int i = 0; i < (int) std::size (names); ++i)
            {
                a.state().loadFactoryPreset (i);
                a.state().savePreset (juce::String::fromUTF8 (names[i]), 0);
            }

            a.state().loadFactoryPreset (7);
            // A length of 40 and a range of 3..35 go beyond a factory preset's 32 steps, so the
            // reload must restore them from the chunk.
            a.sequencer (0).setSequencerLength (40);
            a.sequencer (0).setRange (3, 35);

            // These are normalised values. motionAtt's 1.0 reads back as the raw 2.0 in the check
            // below.
            const std::pair<const char*, float> settings[] { { "motionAtt", 1.0f }, { "dryWetAtt", 0.25f }, { "qunatizationAtt", 0.5f } };

            for (const auto& [id, value] : settings)
                a.processor->valueTreeState.getParameter (id)->setValueNotifyingHost (value);

            saved = a.chunk();
        }

        auto text = StateTestUtilities::chunkText (saved);

        for (const auto* name : names)
            text = text.replace (KWPresetsFile::getElementName (juce::String::fromUTF8 (name)).toString(), juce::String::fromUTF8 (name));

        // Confirms that at least the last replacement took place, so the test does not pass on an
        // unchanged chunk.
        ASSERT_TRUE (text.contains (juce::String::fromUTF8 (names[2])));

        // Opened where no presets file exists, so the presets are the project's own copy.
        TestProcessor b (openedIn.folder);
        b.state().loadFactoryPreset (30);
        StateTestUtilities::loadChunk (*b.processor, StateTestUtilities::chunkFromText (text));

        EXPECT_TRUE (holdsSteps (b, KWFactoryPresets::getInstance().getPreset (7)));
        EXPECT_EQ (b.sequencer (0).sequencerLength.load(), 40);
        EXPECT_EQ (b.sequencer (0).rangeEnd.load(), 35);
        EXPECT_EQ (b.parameter ("motionAtt"), 2.0f);
        // After loading, b's own chunk must match the original text exactly, which means the names
        // are written back in their stored form.
        EXPECT_EQ (StateTestUtilities::chunkText (b.chunk()), StateTestUtilities::chunkText (saved))
            << "every setting and preset as the project saved them, the names in their stored form";

    });
}
