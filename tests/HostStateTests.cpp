// The processor's state as a host meets it: saves and restores from host threads that never
// wait without a bound, and the host told of every change that is not a parameter.

#include <gtest/gtest.h>

#include "KWEditor.h"
#include "KWProcessor.h"
#include "PresetsTestFolder.h"
#include "StateTestUtilities.h"
#include "TestMessageLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
namespace ids = KWIdentifiers;
using StateTestUtilities::chunkText;

/** Counts what the processor tells its host of changes to its own state. */
struct HostNotifications : juce::AudioProcessorListener
{
    explicit HostNotifications (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> count { 0 };
};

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

void runPendingMessages()
{
    for (int round = 0; round < 3; ++round)
    {
        std::atomic<bool> reached { false };
        juce::MessageManager::callAsync ([&] { reached = true; });
        ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return reached.load(); }));
    }
}
} // namespace

//==============================================================================
TEST (HostStateCalls, ASaveWhileTheMessageThreadWaitsReturnsTheStateAsItStands)
{
    KWProcessor processor;
    processor.firstSequencer.steps[7]->setValue (0.5f);
    processor.firstSequencer.commitStepEdit();
    const auto expected = save (processor);

    juce::MemoryBlock saved;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { processor.getStateInformation (saved); }));
    EXPECT_EQ (chunkText (saved), chunkText (expected));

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

        runPendingMessages();
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.5f);
        EXPECT_EQ (chunkText (save (processor)), chunkText (second));
    }

    // One that had to wait, then one made on the message thread: the later one stays.
    {
        KWProcessor processor;
        ASSERT_TRUE (runWhileTheMessageThreadWaits ([&] { processor.setStateInformation (first.getData(), (int) first.getSize()); }));
        processor.setStateInformation (second.getData(), (int) second.getSize());

        runPendingMessages();
        EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.5f);
        EXPECT_EQ (chunkText (save (processor)), chunkText (second));
    }
}

TEST (HostStateCalls, ARefusedChunkWhileTheMessageThreadWaitsChangesNothing)
{
    KWProcessor processor;
    const auto before = save (processor);
    const char damaged[] = "VC2!\x10\0\0\0<PARAMETERS";

    juce::MemoryBlock saved;
    ASSERT_TRUE (runWhileTheMessageThreadWaits ([&]
    {
        processor.setStateInformation (damaged, (int) sizeof (damaged));
        processor.getStateInformation (saved);
    }));

    runPendingMessages();
    EXPECT_EQ (chunkText (saved), chunkText (before));
    EXPECT_EQ (chunkText (save (processor)), chunkText (before));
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
        runPendingMessages();
        host.count = 0;
        c.change (processor);

        // Once, on the watcher's own timer.
        EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return host.count.load() > 0; })) << c.name;
        runPendingMessages();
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
        runPendingMessages();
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
