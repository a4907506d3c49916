// The processor's state as a host meets it: saves and restores from host threads that never
// wait without a bound, and the host told of every change that is not a parameter.

#include <gtest/gtest.h>

#include "EditorSlides.h"
#include "HostNotifications.h"
#include "KWEditor.h"
#include "KWProcessor.h"
#include "KWStateChunk.h"
#include "PresetsTestFolder.h"
#include "StateTestUtilities.h"
#include "TestMessageLoop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
namespace ids = KWIdentifiers;
using StateTestUtilities::chunkText;

/** Runs work on a host thread while the message thread waits for that thread without running
    its loop, as a host's UI thread waits for its worker. Returns whether the work ended within
    the deadline; if not, the loop runs until it does, so that the test can go on. */
bool runWhileTheMessageThreadWaits (const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;

    std::thread host ([&]
    {
        work();
        const std::lock_guard<std::mutex> hold (mutex);
        done = true;
        ended.notify_one();
    });

    bool inTime = false;

    {
        std::unique_lock<std::mutex> hold (mutex);
        inTime = ended.wait_for (hold, std::chrono::seconds (30), [&] { return done; });
    }

    if (! inTime)
        testing_support::runMessageLoopUntil ([&] { const std::lock_guard<std::mutex> hold (mutex); return done; }, 120000);

    host.join();
    return inTime;
}

juce::MemoryBlock save (KWProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

void setParameter (KWProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** The value a chunk holds for the parameter id (NaN when it holds none). */
double parameterIn (const juce::MemoryBlock& chunk, const juce::String& id)
{
    if (auto xml = KWStateChunk::read (chunk.getData(), (int) chunk.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator (ids::parameterChild.toString()))
            if (child->getStringAttribute (ids::parameterId.toString()) == id)
                return child->getDoubleAttribute (ids::parameterValue.toString());

    return std::nan ("");
}

/** Runs the message thread until a restore handed over to it has been applied. */
bool applyWaitingRestore (KWProcessor& processor)
{
    return testing_support::runMessageLoopUntil ([&] { return ! processor.stateWatcher.isRestorePending(); })
        && testing_support::runPendingMessages();
}

/** An instance whose pattern and settings differ from a new one's in every part. */
juce::MemoryBlock distinctChunk (float level)
{
    KWProcessor source;
    source.manager.state.loadFactoryPreset (3);

    for (int s = 0; s < 64; s += 3)
        source.firstSequencer.steps[(size_t) s]->setValue (level);

    source.firstSequencer.densitySteps[2]->setDensity (4);
    source.manager.midiOut.setOutActive2 (true);
    setParameter (source, ids::dryWetAtt, 0.625f);
    setParameter (source, ids::shuffleAtt, 0.25f);
    source.manager.state.saveState();
    return save (source);
}

} // namespace

//==============================================================================
TEST (HostStateCalls, ASaveWhileTheMessageThreadWaitsReturnsTheStateAsItStands)
{
    KWProcessor processor;
    processor.firstSequencer.steps[7]->setValue (0.5f);
    processor.firstSequencer.commitStepEdit();

    // The watcher's tick has seen the edit; the host's save comes while the message thread waits.
    processor.stateWatcher.checkForChanges();
    juce::MemoryBlock saved;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { processor.getStateInformation (saved); }));
    EXPECT_EQ (chunkText (saved), chunkText (save (processor)));

    // Automation moves a parameter while the message thread still waits: the save has it.
    juce::MemoryBlock automated;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&]
    {
        setParameter (processor, ids::dryWetAtt, 0.25f);
        processor.getStateInformation (automated);
    }));

    KWProcessor reopened;
    StateTestUtilities::loadChunk (reopened, automated);
    EXPECT_EQ (reopened.valueTreeState.getRawParameterValue (ids::dryWetAtt)->load(), 0.25f);
    EXPECT_EQ (reopened.firstSequencer.steps[7]->getLevel(), 0.5f);
}

TEST (HostStateCalls, ASaveWhileANewInstanceWaitsReturnsItsFirstOpenState)
{
    KWProcessor processor;
    juce::MemoryBlock saved;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { processor.getStateInformation (saved); }));
    EXPECT_EQ (chunkText (saved), chunkText (save (processor)));
}

TEST (HostStateCalls, ARestoreWhileTheMessageThreadWaitsIsSavedAtOnceAndAppliedWhenItRuns)
{
    const auto restored = distinctChunk (0.75f);

    KWProcessor processor;
    juce::MemoryBlock savedRightAfter;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&]
    {
        processor.setStateInformation (restored.getData(), (int) restored.getSize());
        processor.getStateInformation (savedRightAfter);
    }));

    EXPECT_EQ (chunkText (savedRightAfter), chunkText (restored));

    // Once the message thread runs, the model is the restored one, and so is every save.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return processor.firstSequencer.steps[3]->getLevel() == 0.75f; }));
    EXPECT_EQ (processor.volume->dryWet.load(), 0.625f);
    EXPECT_EQ (processor.firstSequencer.densitySteps[2]->getDensity(), 4);
    EXPECT_TRUE (processor.manager.midiOut.outActive2.load());
    EXPECT_EQ (chunkText (save (processor)), chunkText (restored));
}

TEST (HostStateCalls, TheLastRestoreWins)
{
    const auto first = distinctChunk (0.25f);
    const auto second = distinctChunk (0.5f);

    // Two restores while the message thread waits.
    {
        KWProcessor processor;
        ASSERT_TRUE (runWhileTheMessageThreadWaits ([&]
        {
            processor.setStateInformation (first.getData(), (int) first.getSize());
            processor.setStateInformation (second.getData(), (int) second.getSize());
        }));

        ASSERT_TRUE (testing_support::runPendingMessages());
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.5f);
        EXPECT_EQ (chunkText (save (processor)), chunkText (second));
    }

    // One that had to wait, then one made on the message thread: the later one stays.
    {
        KWProcessor processor;
        ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { processor.setStateInformation (first.getData(), (int) first.getSize()); }));
        processor.setStateInformation (second.getData(), (int) second.getSize());

        ASSERT_TRUE (testing_support::runPendingMessages());
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.5f);
        EXPECT_EQ (chunkText (save (processor)), chunkText (second));
    }
}

// A restore handed over to the message thread sets the parameters while the host's call lasts,
// as a restore applied at once does: the host's controller reads them at once, and the rest of
// the model, applied later, moves no parameter, so a host parameter set meanwhile stays and the
// host hears of no edit.
TEST (HostStateCalls, ARestoreThatWaitsTakesItsParametersAtOnceAndKeepsTheHostsLaterOnes)
{
    const auto restored = distinctChunk (0.75f);

    struct Case
    {
        const char* name;
        const juce::String* parameter;
        float restoredValue, hostValue;
        std::function<float (KWProcessor&)> model;
    };

    const Case cases[] = {
        { "no parameter after the restore", &ids::dryWetAtt, 0.625f, NAN, [] (KWProcessor& p) { return p.volume->dryWet.load(); } },
        { "the mix after the restore", &ids::dryWetAtt, 0.625f, 0.25f, [] (KWProcessor& p) { return p.volume->dryWet.load(); } },
        { "shuffle after the restore", &ids::shuffleAtt, 0.25f, 0.75f, [] (KWProcessor& p) { return p.firstSequencer.shuffle.load(); } },
        { "complexity after the restore", &ids::complexModeAtt, 1.0f, 2.0f, [] (KWProcessor& p) { return (float) p.secondSequencer.complexity.load(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool hostMoves = ! std::isnan (c.hostValue);
        const auto expected = hostMoves ? c.hostValue : c.restoredValue;

        KWProcessor processor;
        HostNotifications host (processor);
        auto& value = *processor.valueTreeState.getRawParameterValue (*c.parameter);
        juce::MemoryBlock saved;
        float readRightAfter = -1.0f;

        ASSERT_TRUE (runWhileTheMessageThreadWaits ([&]
        {
            processor.setStateInformation (restored.getData(), (int) restored.getSize());
            readRightAfter = value.load();

            if (hostMoves)
                setParameter (processor, *c.parameter, c.hostValue);

            processor.getStateInformation (saved);
        }));

        ASSERT_TRUE (processor.stateWatcher.isRestorePending()) << "the restore did not wait";
        EXPECT_EQ (readRightAfter, c.restoredValue);
        EXPECT_EQ (parameterIn (saved, *c.parameter), expected);
        EXPECT_NE (processor.firstSequencer.steps[3]->getLevel(), 0.75f) << "the pattern waits";

        // The rest of the model arrives without a word to the host.
        host.parameterChanges = 0;
        host.gestures = 0;
        ASSERT_TRUE (applyWaitingRestore (processor));
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.75f);
        EXPECT_EQ (value.load(), expected);
        EXPECT_EQ (c.model (processor), expected);
        EXPECT_EQ (parameterIn (save (processor), *c.parameter), expected);
        EXPECT_EQ (host.parameterChanges.load(), 0);
        EXPECT_EQ (host.gestures.load(), 0);

        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), 0);
    }
}

// A chunk that does not read changes nothing, wherever it comes from: not the model (edits not
// yet in the tree included), not a restore still waiting for the message thread.
TEST (HostStateCalls, ARefusedChunkChangesNothing)
{
    const auto waiting = distinctChunk (0.75f);
    const char damaged[] = "VC2!\x10\0\0\0<PARAMETERS";
    const auto refuse = [&] (KWProcessor& p) { p.setStateInformation (damaged, (int) sizeof (damaged)); };

    for (const bool fromAWaitingHostThread : { false, true })
    {
        for (const bool aRestoreWaits : { false, true })
        {
            SCOPED_TRACE (juce::String (fromAWaitingHostThread ? "host thread" : "message thread")
                          + (aRestoreWaits ? ", a restore waits" : ""));

            KWProcessor processor;
            HostNotifications host (processor);
            save (processor);

            // A density drag is in the model only until the next commit or save.
            processor.firstSequencer.densitySteps[5]->setDensity (3);

            if (aRestoreWaits)
            {
                ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, waiting); }));
            }

            if (fromAWaitingHostThread)
            {
                ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { refuse (processor); }));
            }
            else
            {
                refuse (processor);
            }

            ASSERT_TRUE (applyWaitingRestore (processor));

            if (aRestoreWaits)
            {
                EXPECT_EQ (chunkText (save (processor)), chunkText (waiting));
                continue;
            }

            // The drag stays, the host still hears of it, and the next save has it.
            EXPECT_EQ (processor.firstSequencer.densitySteps[5]->getDensity(), 3);
            processor.stateWatcher.checkForChanges();
            EXPECT_EQ (host.count.load(), 1);

            KWProcessor reopened;
            StateTestUtilities::loadChunk (reopened, save (processor));
            EXPECT_EQ (reopened.firstSequencer.densitySteps[5]->getDensity(), 3);
        }
    }
}

//==============================================================================
TEST (HostNotification, EveryChangeBeyondTheParametersMarksTheProjectModified)
{
    PresetsTestFolder temp;
    const KWPresetsFile::ScopedDefaultFolder presetsFolder (temp.folder);

    // Each change comes after a save, as in a project saved and then edited; what a case
    // prepares before that save is no change of its own.
    struct Case { const char* name; std::function<void (KWProcessor&)> change; std::function<void (KWProcessor&)> prepare = {}; };
    const auto stepEdit = [] (KWProcessor& p)
    {
        p.undoManager.beginNewTransaction();
        p.firstSequencer.steps[4]->setValue (0.3f);
        p.firstSequencer.commitStepEdit();
    };

    const Case cases[] = {
        { "step level", [] (KWProcessor& p) { p.firstSequencer.steps[4]->setValue (0.3f); p.firstSequencer.commitStepEdit(); } },
        { "step off", [] (KWProcessor& p) { p.secondSequencer.steps[1]->setValue (0.0f); p.secondSequencer.commitStepEdit(); },
          [] (KWProcessor& p) { p.secondSequencer.steps[1]->setValue (1.0f); p.secondSequencer.commitStepEdit(); } },
        { "step lock", [] (KWProcessor& p) { p.firstSequencer.steps[9]->setLocked (true); p.firstSequencer.commitStepEdit(); } },
        { "density, committed by nothing", [] (KWProcessor& p) { p.firstSequencer.densitySteps[5]->setDensity (3); } },
        { "length", [] (KWProcessor& p) { p.firstSequencer.setSequencerLength (16); p.secondSequencer.setSequencerLength (16); } },
        { "loop range", [] (KWProcessor& p)
          {
              for (auto* s : { &p.firstSequencer, &p.secondSequencer }) s->setRange (2, 9);
              for (auto* s : { &p.firstSequencer, &p.secondSequencer }) s->commitRange (2, 9);
          } },
        { "dice", [] (KWProcessor& p) { p.firstSequencer.dice(); } },
        { "random densities", [] (KWProcessor& p) { p.firstSequencer.randomizeDensity(); },
          [] (KWProcessor& p) { p.firstSequencer.setDensityCounter (32); } },
        { "dice from a learned controller", [] (KWProcessor& p)
          {
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
              juce::AudioBuffer<float> audio (2, 64);
              audio.clear();
              p.processBlock (audio, midi);
          },
          [] (KWProcessor& p)
          {
              p.manager.midiLearnManager.setSelectedMapping (0);
              p.manager.midiLearnManager.setMappingComponent (20);
              p.prepareToPlay (48000.0, 64);
          } },
        { "move", [] (KWProcessor& p) { p.firstSequencer.moveSequenceRight(); } },
        { "copy", [] (KWProcessor& p) { p.firstSequencer.copyToOtherSequencer(); } },
        { "undo", [] (KWProcessor& p) { p.manager.state.undo(); }, stepEdit },
        { "redo", [] (KWProcessor& p) { p.manager.state.redo(); }, [=] (KWProcessor& p) { stepEdit (p); p.manager.state.undo(); } },
        { "user preset", [] (KWProcessor& p) { p.manager.state.loadPreset (0); }, [] (KWProcessor& p)
          {
              p.firstSequencer.steps[4]->setValue (0.3f);
              p.manager.state.savePreset ("Mine", 0);
              p.firstSequencer.steps[4]->setValue (0.9f);
              p.manager.state.saveState();
          } },
        { "factory preset", [] (KWProcessor& p) { p.manager.state.loadFactoryPreset (3); } },
        { "quick slot", [] (KWProcessor& p) { p.manager.state.addQuickPreset (2); } },
        { "learned controller", [] (KWProcessor& p)
          {
              p.manager.midiLearnManager.setSelectedMapping (0);
              p.manager.midiLearnManager.setMappingComponent (21);
          } },
        { "MIDI output", [] (KWProcessor& p) { p.manager.midiOut.setCCOut1 (7); } },
        { "input mono", [] (KWProcessor& p) { p.volume->setInputMono (true); } },
        { "editor size", [] (KWProcessor& p)
          {
              std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
              editor->setSize (800, 600);
          } },
    };

    for (const auto& c : cases)
    {
        KWProcessor processor;
        HostNotifications host (processor);

        if (c.prepare)
            c.prepare (processor);

        save (processor);
        ASSERT_TRUE (testing_support::runPendingMessages());
        host.count = 0;
        c.change (processor);

        // The watcher's own timer finds the first change; the others are looked for at once.
        if (&c == cases)
        {
            EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return host.count.load() > 0; })) << c.name;
        }

        // Once.
        ASSERT_TRUE (testing_support::runPendingMessages());
        processor.stateWatcher.checkForChanges();
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), 1) << c.name;
    }
}

TEST (HostNotification, RestoresSavesAndParametersAreNoChangeOfThePluginsOwn)
{
    const auto chunk = distinctChunk (0.75f);
    const auto otherChunk = distinctChunk (0.25f);

    KWProcessor processor;
    HostNotifications host (processor);

    const std::pair<const char*, std::function<void()>> cases[] = {
        { "restore", [&] { StateTestUtilities::loadChunk (processor, chunk); } },
        { "restore from a host thread that waited", [&]
          {
              ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, otherChunk); }));
          } },
        { "save", [&] { save (processor); } },
        { "every parameter", [&]
          {
              for (auto* parameter : processor.getParameters())
                  parameter->setValueNotifyingHost (1.0f - parameter->getValue());
          } },
        { "every parameter, from another thread", [&]
          {
              std::thread automation ([&]
              {
                  for (auto* parameter : processor.getParameters())
                      parameter->setValueNotifyingHost (1.0f - parameter->getValue());
              });
              automation.join();
          } },
    };

    for (const auto& [name, action] : cases)
    {
        action();
        ASSERT_TRUE (testing_support::runPendingMessages());
        testing_support::runMessageLoopUntil ([&] { return ! processor.stateWatcher.isRestorePending(); });
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), 0) << name;
    }
}

TEST (HostNotification, OncePerChangeUntilTheHostSavesAgain)
{
    KWProcessor processor;
    HostNotifications host (processor);

    // A drag: many edits, each looked at.
    for (int s = 0; s < 40; ++s)
    {
        processor.firstSequencer.densitySteps[(size_t) s]->setDensity (2 + s % 3);
        processor.stateWatcher.checkForChanges();
    }

    EXPECT_EQ (host.count.load(), 1);

    save (processor);
    processor.firstSequencer.densitySteps[50]->setDensity (4);
    processor.stateWatcher.checkForChanges();
    EXPECT_EQ (host.count.load(), 2);
}

// Flow mode, complexity and infinity save the model when a host sets them; an edit the user made
// just before, which only the model holds, still reaches the host.
TEST (HostNotification, AParameterThatSavesTheModelDoesNotHideTheEditBeforeIt)
{
    const std::pair<const juce::String*, float> parameters[] = {
        { &ids::complexModeAtt, 2.0f }, { &ids::flowModeAtt, 0.0f }, { &ids::infinityButtonAtt, 1.0f }
    };

    for (const auto& [id, value] : parameters)
    {
        for (const bool fromAHostThread : { false, true })
        {
            SCOPED_TRACE (*id + (fromAHostThread ? " from a host thread" : " from the message thread"));
            KWProcessor processor;
            HostNotifications host (processor);
            save (processor);
            ASSERT_TRUE (testing_support::runPendingMessages());
            host.count = 0;

            processor.firstSequencer.densitySteps[5]->setDensity (3);

            if (fromAHostThread)
                std::thread ([&, id = id, value = value] { setParameter (processor, *id, value); }).join();
            else
                setParameter (processor, *id, value);

            ASSERT_TRUE (testing_support::runPendingMessages());
            processor.stateWatcher.checkForChanges();
            EXPECT_EQ (host.count.load(), 1);
        }
    }
}

// A save that could not wait for the message thread answers from the state published last. When
// that copy was taken before an edit (the tick that saw the edit ran while the save was on its
// way), the host is told of the edit again, so that a later save has it.
TEST (HostNotification, AnEditThatAStaleSaveLacksIsReportedAgain)
{
    for (const bool copiedBeforeTheEdit : { true, false })
    {
        SCOPED_TRACE (copiedBeforeTheEdit ? "copied before the edit" : "copied after the edit");
        KWProcessor processor;
        HostNotifications host (processor);
        save (processor);
        ASSERT_TRUE (testing_support::runPendingMessages());
        host.count = 0;

        juce::MemoryBlock chunk;
        std::uint64_t taken = 0;

        if (copiedBeforeTheEdit)
            taken = processor.stateWatcher.writeLatest (chunk);

        processor.firstSequencer.densitySteps[5]->setDensity (3);
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), 1);

        if (! copiedBeforeTheEdit)
            taken = processor.stateWatcher.writeLatest (chunk);

        processor.stateWatcher.hostTookState (taken);
        processor.stateWatcher.checkForChanges();
        processor.stateWatcher.checkForChanges();
        const int expected = copiedBeforeTheEdit ? 2 : 1;
        EXPECT_EQ (host.count.load(), expected);

        // A save that holds the edit settles it.
        save (processor);
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), expected);
    }
}

//==============================================================================
// The host's automation moves a parameter while the message thread applies a restore that had
// to wait for it: the restore writes no parameter at all, so none is moved back and the wrapper
// passes nothing on to the host as the user's edit.
TEST (HostStateCalls, ARestoreAppliedWhileAutomationPlaysWritesNoParameter)
{
    // Parameter reports made on the message thread: the only thread that could move the
    // automated parameter besides the automation.
    struct MessageThreadReports : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                ++count;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::atomic<int> count { 0 };
    };

    // The automation plays until the message thread, applying the restore, first changes the
    // state tree; there it waits for the automation's last move, which the rest of the restore
    // must not move back. A restore that puts a new tree in place has read the parameters by
    // then, and this listener, added after the value tree state's own, hears of the new tree
    // before the value tree state takes the parameters from it.
    struct LastMoveDuringTheApply : juce::ValueTree::Listener
    {
        explicit LastMoveDuringTheApply (KWProcessor& p) : processor (p) {}

        void valueTreeRedirected (juce::ValueTree&) override { waitForTheLastMove(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { waitForTheLastMove(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { waitForTheLastMove(); }

        void waitForTheLastMove()
        {
            // Only once the message thread has taken the restore over.
            if (processor.stateWatcher.isRestorePending() || caughtTheApply)
                return;

            caughtTheApply = true;
            std::unique_lock<std::mutex> hold (mutex);
            stop = true;
            lastMoveInTime = moved.wait_for (hold, std::chrono::seconds (30), [this] { return lastMoveMade; });
        }

        /** Plays values from a grid until told to stop, then moves to lastValue. */
        void play (juce::RangedAudioParameter& parameter)
        {
            for (int i = 0;; ++i)
            {
                parameter.setValueNotifyingHost ((float) (i % 97) / 96.0f);
                const std::lock_guard<std::mutex> hold (mutex);
                playing = true;
                moved.notify_all();

                if (stop)
                    break;
            }

            parameter.setValueNotifyingHost (lastValue);
            const std::lock_guard<std::mutex> hold (mutex);
            lastMoveMade = true;
            moved.notify_all();
        }

        /** Waits, without running the message loop (which would apply the restore), until the
            automation plays. */
        bool waitUntilPlaying()
        {
            std::unique_lock<std::mutex> hold (mutex);
            return moved.wait_for (hold, std::chrono::seconds (30), [this] { return playing; });
        }

        void stopPlaying()
        {
            const std::lock_guard<std::mutex> hold (mutex);
            stop = true;
        }

        // Off the grid the automation plays, and off the restored value.
        const float lastValue = 0.3f;

        KWProcessor& processor;
        std::mutex mutex;
        std::condition_variable moved;
        bool playing = false, stop = false, lastMoveMade = false, caughtTheApply = false, lastMoveInTime = false;
    };

    const auto restored = distinctChunk (0.75f);
    KWProcessor processor;
    MessageThreadReports reports;
    processor.addListener (&reports);
    auto* mix = processor.valueTreeState.getParameter (ids::dryWetAtt);

    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, restored); }));
        ASSERT_TRUE (processor.stateWatcher.isRestorePending()) << "the restore did not wait";

        LastMoveDuringTheApply automation (processor);
        processor.valueTreeState.state.addListener (&automation);
        std::thread player ([&] { automation.play (*mix); });

        const bool automating = automation.waitUntilPlaying();
        const bool applied = applyWaitingRestore (processor);
        automation.stopPlaying();
        player.join();
        processor.valueTreeState.state.removeListener (&automation);
        ASSERT_TRUE (automating && applied);
        ASSERT_TRUE (automation.caughtTheApply && automation.lastMoveInTime);

        EXPECT_EQ (reports.count.load(), 0);
        EXPECT_EQ (mix->getValue(), automation.lastValue);
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue (ids::dryWetAtt)->load(), automation.lastValue);
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.75f);
        EXPECT_EQ (processor.firstSequencer.densitySteps[2]->getDensity(), 4);
    }

    // The model follows the parameter, and a save holds it.
    ASSERT_TRUE (testing_support::runPendingMessages());
    EXPECT_EQ (processor.volume->dryWet.load(), mix->getValue());
    EXPECT_EQ ((float) parameterIn (save (processor), ids::dryWetAtt), mix->getValue());
    processor.removeListener (&reports);
}

// After a restore, with an editor open, the undo history holds nothing that reaches the restored
// pattern, wherever the restore was applied.
TEST (HostStateCalls, AnUndoAfterARestoreLeavesTheRestoredPattern)
{
    const auto restored = distinctChunk (0.75f);
    const auto modelIn = [] (const juce::MemoryBlock& chunk)
    {
        auto xml = KWStateChunk::read (chunk.getData(), (int) chunk.getSize());
        auto* model = xml != nullptr ? xml->getChildByName (ids::gateNonAutoParent) : nullptr;
        return model != nullptr ? model->toString() : juce::String();
    };

    for (const bool restoreWaits : { false, true })
    {
        SCOPED_TRACE (restoreWaits ? "a restore that waited" : "a restore on the message thread");
        KWProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (800, 600);

        processor.undoManager.beginNewTransaction();
        processor.firstSequencer.steps[3]->setValue (0.25f);
        processor.firstSequencer.commitStepEdit();
        ASSERT_TRUE (processor.undoManager.canUndo());

        if (restoreWaits)
            ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, restored); }));
        else
            StateTestUtilities::loadChunk (processor, restored);

        ASSERT_TRUE (applyWaitingRestore (processor));
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.75f);

        processor.manager.state.undo();
        ASSERT_TRUE (testing_support::runPendingMessages());
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.75f);
        EXPECT_EQ (modelIn (save (processor)), modelIn (restored));
    }
}

// A save that cannot wait, made while a restore that cannot wait sets its parameters, returns one
// state or the other whole: never the restored parameters with the old pattern.
TEST (HostStateCalls, ASaveDuringARestoreReturnsOneStateWhole)
{
   #if ! defined (__GLIBC__)
    GTEST_SKIP() << "sees the save wait for the restore's lock only through glibc's mutex word";
   #else
    // On the restore's first parameter, a second host thread saves; the restore goes on once
    // that save has returned, or once it waits for the lock the restore holds (in glibc's mutex
    // word, 2 means a thread found it locked and sleeps, or is about to, until it is let go).
    struct SaveDuringTheRestore : juce::AudioProcessorListener
    {
        explicit SaveDuringTheRestore (KWProcessor& p) : processor (p) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (started.exchange (true))
                return;

            saver = std::thread ([this]
            {
                processor.stateWatcher.writeLatest (saved);
                const std::lock_guard<std::mutex> hold (mutex);
                returned = true;
                ended.notify_one();
            });

            const auto* lockWord = &processor.parameterRestoreLock.native_handle()->__data.__lock;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            std::unique_lock<std::mutex> hold (mutex);

            while (! returned && ! saveWaits && std::chrono::steady_clock::now() < deadline)
            {
                ended.wait_for (hold, std::chrono::milliseconds (1));
                saveWaits = __atomic_load_n (lockWord, __ATOMIC_ACQUIRE) == 2;
            }

            inTime = returned || saveWaits;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        KWProcessor& processor;
        std::atomic<bool> started { false };
        std::thread saver;
        std::mutex mutex;
        std::condition_variable ended;
        bool returned = false, saveWaits = false, inTime = false;
        juce::MemoryBlock saved;
    };

    const auto restored = distinctChunk (0.75f);
    KWProcessor processor;
    const auto before = save (processor);
    SaveDuringTheRestore host (processor);
    processor.addListener (&host);

    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, restored); }));
    processor.removeListener (&host);
    ASSERT_TRUE (host.started.load());
    host.saver.join();
    ASSERT_TRUE (host.inTime) << "the save neither returned nor waited for the restore";

    const auto text = chunkText (host.saved);
    EXPECT_TRUE (text == chunkText (before) || text == chunkText (restored)) << text;
   #endif
}

// A parameter entry without a value restores the parameter's default, however the restore is
// applied.
TEST (HostStateCalls, AParameterWithoutAValueRestoresItsDefault)
{
    const auto awayFromTheDefaults = [] (KWProcessor& p)
    {
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    };

    KWProcessor source;
    awayFromTheDefaults (source);
    auto xml = KWStateChunk::read (save (source).getData(), (int) save (source).getSize());
    ASSERT_NE (xml, nullptr);

    for (auto* child : xml->getChildWithTagNameIterator (ids::parameterChild.toString()))
        child->removeAttribute (ids::parameterValue.toString());

    juce::MemoryBlock chunk;
    KWStateChunk::write (*xml, chunk);

    for (const bool restoreWaits : { false, true })
    {
        SCOPED_TRACE (restoreWaits ? "a restore that waited" : "a restore on the message thread");
        KWProcessor processor;
        awayFromTheDefaults (processor);

        if (restoreWaits)
            ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, chunk); }));
        else
            StateTestUtilities::loadChunk (processor, chunk);

        ASSERT_TRUE (applyWaitingRestore (processor));

        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
    }
}

//==============================================================================
// With the editor open, a parameter that saves the model, set off the message thread (host
// automation, a restore's parameters), reaches the model through the editor's control as well as
// through the parameter bridge: either way it is the parameter's change, never the user's, and
// the host hears of no change of the plug-in's own state. Each change here moves a saved value:
// the disintegration that infinity stops, the pattern that complexity and flow mode prepare for it.
TEST (HostNotification, ParametersSetOffTheMessageThreadAreNoUserChangeWithTheEditorOpen)
{
    const auto disintegrate = [] (KWProcessor& p)
    {
        for (auto* sequencer : { &p.firstSequencer, &p.secondSequencer })
            sequencer->setDisintegrationActive (KWDisintegrationMode::disintegrationOn);

        p.manager.state.saveState();
    };

    // Complex disintegration with a step moved off the pattern it prepares: the flow mode's
    // change prepares it again.
    const auto moveAPreparedStep = [&] (KWProcessor& p)
    {
        disintegrate (p);
        setParameter (p, ids::complexModeAtt, 2.0f);

        for (auto* sequencer : { &p.firstSequencer, &p.secondSequencer })
        {
            sequencer->steps[0]->setValue (0.5f);
            sequencer->commitStepEdit();
        }
    };

    struct Case
    {
        const juce::String* parameter;
        float value;
        std::function<void (KWProcessor&)> prepare;
        std::function<bool (KWProcessor&)> reached;
    };

    const Case cases[] = {
        { &ids::infinityButtonAtt, 0.0f, [&] (KWProcessor& p) { disintegrate (p); setParameter (p, ids::infinityButtonAtt, 1.0f); },
          [] (KWProcessor& p) { return p.secondSequencer.disintegrationMode.load() != KWDisintegrationMode::disintegrationOn; } },
        { &ids::complexModeAtt, 2.0f, disintegrate,
          [] (KWProcessor& p) { return p.secondSequencer.complexity.load() == KWComplexity::complex; } },
        { &ids::flowModeAtt, 0.0f, moveAPreparedStep,
          [] (KWProcessor& p) { return ! p.secondSequencer.flowModeActive.load() && p.secondSequencer.steps[0]->getLevel() == 1.0f; } },
    };

    // The parameter has reached the model, and everything it posted has run.
    const auto settled = [] (KWProcessor& p, const std::function<bool (KWProcessor&)>& reached)
    {
        return testing_support::runMessageLoopUntil ([&] { return reached (p) && p.manager.messageQueue.getNumPending() == 0; })
            && testing_support::runPendingMessages();
    };

    KWProcessor source;
    setParameter (source, ids::complexModeAtt, 0.0f);
    cases[0].prepare (source);
    const auto restored = save (source);

    KWProcessor processor;
    HostNotifications host (processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.parameter);
        c.prepare (processor);
        save (processor);
        ASSERT_TRUE (testing_support::runPendingMessages());
        host.count = 0;

        const auto before = processor.stateWatcher.getGeneration();
        std::thread ([&] { setParameter (processor, *c.parameter, c.value); }).join();
        ASSERT_TRUE (settled (processor, c.reached));
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), 0);
        EXPECT_EQ (processor.stateWatcher.getGeneration(), before);
    }

    EXPECT_FALSE (processor.firstSequencer.flowModeActive.load());

    SCOPED_TRACE ("a restore that waited");
    save (processor);
    host.count = 0;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (processor, restored); }));
    ASSERT_TRUE (applyWaitingRestore (processor));
    ASSERT_TRUE (settled (processor, [] (KWProcessor& p)
    {
        return p.secondSequencer.flowModeActive.load() && p.secondSequencer.complexity.load() == KWComplexity::subtle;
    }));
    processor.stateWatcher.checkForChanges();
    EXPECT_EQ (host.count.load(), 0);
}

// Every value of the model that a state saves is looked at for the user's changes: a value the
// look missed would change the project without the host hearing of it.
TEST (HostNotification, EveryValueTheModelSavesIsLookedAt)
{
    KWProcessor processor;
    processor.manager.state.saveState();
    auto model = processor.valueTreeState.state.getChildWithName (ids::gateNonAutoParent);
    const auto original = model.createCopy();
    ASSERT_GT (model.getNumProperties(), 0);

    // Puts value under key in the tree and reloads the model from it, as nobody's change; returns
    // what the model then saves under key.
    const auto loadIntoTheModel = [&] (const juce::Identifier& key, const juce::var& value)
    {
        {
            const KWStateWatcher::QuietScope nobodys (processor.stateWatcher, false);
            model.copyPropertiesFrom (original, nullptr);
            model.setProperty (key, value, nullptr);
            processor.manager.state.loadState (false);
        }

        juce::ValueTree written (ids::gateNonAutoParent);
        processor.manager.state.writeModel (written);
        return written[key];
    };

    int valuesTheModelHolds = 0;

    for (int i = 0; i < original.getNumProperties(); ++i)
    {
        const auto key = original.getPropertyName (i);
        const auto was = (double) original[key];

        for (const double candidate : { was + 1.0, was - 1.0, 1.0 - was, 0.5, 2.0, 3.0 })
        {
            processor.stateWatcher.checkForChanges();
            const auto generation = processor.stateWatcher.getGeneration();

            if ((double) loadIntoTheModel (key, candidate) == was)
                continue;

            ++valuesTheModelHolds;
            processor.stateWatcher.checkForChanges();
            EXPECT_GT (processor.stateWatcher.getGeneration(), generation) << key.toString();
            break;
        }
    }

    // Both sequences' steps, the first's settings, the MIDI outputs and the learn map.
    EXPECT_GT (valuesTheModelHolds, 2 * 64 * 3);
}

//==============================================================================
// Opening the presets overlay reads the shared presets file again, for what other instances did
// meanwhile. A file that holds what the instance holds is no change, however the instance came to
// hold its presets, and neither is the overlay opening and closing: the host hears of nothing (no
// "modified" flag, no parameter edit). A file another instance changed is a change, and the
// overlay and the quick buttons show it.
TEST (HostNotification, OpeningThePresetsOverlayIsAChangeOnlyWhenThePresetsFileChanged)
{
    /** Alpha on the first quick slot, then Beta on none; returns a project saved in between. */
    const auto savePresets = []
    {
        KWProcessor maker;
        maker.firstSequencer.steps[2]->setValue (0.37f);
        maker.manager.state.savePreset ("Alpha", 2);
        const auto project = save (maker);
        maker.firstSequencer.steps[3]->setValue (0.61f);
        maker.manager.state.savePreset ("Beta", 0);
        return project;
    };

    /** Another instance open on the same presets file. */
    const auto inAnotherInstance = [] (std::function<void (KWState&)> change)
    {
        return [change] { KWProcessor other; change (other.manager.state); };
    };

    const auto slotText = [] (KWEditor& e, int slot) { return e.quickPresetsPanel.presetSelector->presetButtons[(size_t) slot].getButtonText(); };

    struct Case
    {
        const char* name;
        std::function<void (KWProcessor&, const juce::MemoryBlock& project)> prepare; // before the host saves
        std::function<void()> meanwhile;                                              // none: the file is as it was
        std::function<bool (KWEditor&)> shows = {};
        bool holdsWhatItHeld = false;                                                 // meanwhile rewrote it alike
    };

    const Case cases[] = {
        { "the presets as read when the instance was made", {}, {} },
        { "a project restored that held fewer presets", [] (KWProcessor& p, const juce::MemoryBlock& project)
          {
              StateTestUtilities::loadChunk (p, project);
          }, {} },
        { "a project restored while the message thread waited", [] (KWProcessor& p, const juce::MemoryBlock& project)
          {
              ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { StateTestUtilities::loadChunk (p, project); }));
              ASSERT_TRUE (applyWaitingRestore (p));
          }, {} },
        { "a preset this instance saved, held as numbers where the file has text", [] (KWProcessor& p, const juce::MemoryBlock&)
          {
              p.firstSequencer.steps[5]->setValue (0.43f);
              p.manager.state.savePreset ("Gamma", 5);
          }, {} },
        { "another instance saved a preset", {}, inAnotherInstance ([] (KWState& s) { s.savePreset ("Gamma", 0); }),
          [] (KWEditor& e) { return e.presetsPanel.getNumRows() == 3; } },
        { "another instance deleted a preset", {}, inAnotherInstance ([] (KWState& s) { s.deletePreset (1); }),
          [] (KWEditor& e) { return e.presetsPanel.getNumRows() == 1; } },
        { "another instance renamed a preset", {}, inAnotherInstance ([] (KWState& s)
          {
              s.getPresetsTree().getChild (1).setProperty ("newName", "Bravo", nullptr);
              s.savePresetsFile();
          }),
          [] (KWEditor& e) { return KWPresetsFile::getPresetName (e.presetsPanel.manager.state.getPresetsTree().getChild (1)) == "Bravo"; } },
        { "another instance moved a preset to another quick slot", {}, inAnotherInstance ([] (KWState& s) { s.assignQuickPresetAndSave (0, 5); }),
          [=] (KWEditor& e) { return slotText (e, 0) == "+" && slotText (e, 3) == "4"; } },
        { "the file written again under another root element name, as a hand-made or older one has", {}, []
          {
              const auto file = KWPresetsFile::getDefaultFolder().getChildFile (KWPresetsFile::fileName);
              auto xml = juce::parseXML (file);
              ASSERT_NE (xml, nullptr);
              xml->setTagName ("Presets");
              ASSERT_TRUE (xml->writeTo (file));
          }, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetsTestFolder temp;
        const KWPresetsFile::ScopedDefaultFolder presetsFolder (temp.folder);
        const auto project = savePresets();

        KWProcessor processor;
        HostNotifications host (processor);
        std::unique_ptr<KWEditor> editor (dynamic_cast<KWEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);

        if (c.prepare)
            c.prepare (processor, project);

        ASSERT_EQ (slotText (*editor, 0), "1");
        save (processor);
        ASSERT_TRUE (testing_support::runPendingMessages());
        processor.stateWatcher.checkForChanges();
        host.count = host.parameterChanges = host.gestures = 0;

        if (c.meanwhile)
            c.meanwhile();

        // The user clicks the presets icon, looks, and closes the overlay; the watcher looks
        // after each.
        const int expected = c.meanwhile && ! c.holdsWhatItHeld ? 1 : 0;
        editor->headerPanel.saveButton->triggerClick();
        ASSERT_TRUE (testing_support::slidesFinished (*editor));
        ASSERT_EQ (processor.manager.currentExtraPanel.load(), KWExtraPanel::presetsPanel);
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), expected) << "as the overlay opened";

        if (c.shows)
        {
            EXPECT_TRUE (c.shows (*editor)) << "the overlay and the quick buttons show the file as it is now";
        }

        editor->presetsPanel.closeButton->triggerClick();
        ASSERT_TRUE (testing_support::slidesFinished (*editor));
        ASSERT_EQ (processor.manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), expected) << "as the overlay closed";
        EXPECT_EQ (host.parameterChanges.load(), 0);
        EXPECT_EQ (host.gestures.load(), 0);

        // The host still hears of an edit after the overlay.
        save (processor);
        processor.firstSequencer.steps[4]->setValue (0.3f);
        processor.firstSequencer.commitStepEdit();
        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), expected + 1) << "a step edit after the overlay";
    }
}
