// Building, showing and destroying an editor, on whatever thread a host does it, changes
// nothing a host or the user would notice: no parameter, no state, no undo step.

#include <gtest/gtest.h>

#include "KWEditor.h"
#include "KWProcessor.h"
#include "PresetsTestFolder.h"
#include "StateTestUtilities.h"
#include "TestMessageLoop.h"

#include <atomic>
#include <map>
#include <thread>

namespace
{
namespace ids = KWIdentifiers;

/** Counts what the processor tells its host of changes to its own state. */
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++nonParameterStateChanges;
    }

    std::atomic<int> nonParameterStateChanges { 0 };
};

/** Every parameter and a few model values away from the controls' own start values. */
void moveEverythingAwayFromTheDefaults (KWProcessor& processor)
{
    const std::pair<const juce::String*, float> values[] = {
        { &ids::dryWetAtt, 1.0f }, { &ids::shuffleAtt, 0.5f }, { &ids::smoothAtt, 0.3f }, { &ids::motionAtt, 2.0f },
        { &ids::flowModeAtt, 0.0f }, { &ids::qunatizationAtt, 3.0f }, { &ids::keyLockAtt, 1.0f },
        { &ids::densityCounterAtt, 5.0f }, { &ids::complexModeAtt, 2.0f }, { &ids::byPassAtt, 0.0f },
        { &ids::infinityButtonAtt, 1.0f }, { &ids::splitActiveButtonAtt, 0.0f }, { &ids::linkSequenceActiveAtt, 1.0f },
    };

    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.valueTreeState.getParameter (*id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    processor.firstSequencer.steps[3]->setValue (0.4f);
    processor.firstSequencer.commitStepEdit();
    processor.manager.midiOut.setOutActive1 (true);
    processor.manager.state.saveState();

    // Flow mode, complexity and infinity reach the model on the message thread.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&]
    {
        return ! processor.firstSequencer.flowModeActive.load() && processor.firstSequencer.infinityActive.load();
    }));
}

/** What a host and the user can observe of an instance. */
struct Observed
{
    explicit Observed (KWProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameters[parameter->getName (64)] = parameter->getValue();

        processor.getStateInformation (chunk);
        undoSteps = processor.undoManager.getUndoDescriptions();
        canRedo = processor.undoManager.canRedo();
        model = juce::String (processor.volume->dryWet.load()) + " " + juce::String (processor.volume->smoother.load())
              + " " + juce::String (processor.firstSequencer.shuffle.load()) + " " + juce::String ((int) processor.firstSequencer.motion.load())
              + " " + juce::String ((int) processor.firstSequencer.complexity.load())
              + " " + juce::String ((int) processor.firstSequencer.flowModeActive.load())
              + " " + juce::String ((int) processor.firstSequencer.infinityActive.load())
              + " " + juce::String ((int) processor.volume->stereoMode.load());
    }

    /** What differs from other, empty when nothing does. */
    std::string differencesFrom (const Observed& other) const
    {
        std::string text;

        for (const auto& [name, value] : parameters)
            if (other.parameters.at (name) != value)
                text += name.toStdString() + " " + std::to_string (other.parameters.at (name)) + " -> " + std::to_string (value) + "; ";

        if (chunk != other.chunk)
            text += "state chunk: " + StateTestUtilities::chunkText (other.chunk).toStdString()
                  + "\n -> " + StateTestUtilities::chunkText (chunk).toStdString() + "; ";

        if (undoSteps != other.undoSteps || canRedo != other.canRedo)
            text += "undo history " + other.undoSteps.joinIntoString (",").toStdString() + " -> "
                  + undoSteps.joinIntoString (",").toStdString() + "; ";

        if (model != other.model)
            text += "model " + other.model.toStdString() + " -> " + model.toStdString();

        return text;
    }

    std::map<juce::String, float> parameters;
    juce::MemoryBlock chunk;
    juce::StringArray undoSteps;
    bool canRedo = false;
    juce::String model;
};

/** Runs work on a thread of the host's own that holds the message-manager lock, as a host's
    wrapper does when it builds or drops a view there, while the message thread runs. */
void onHostThread (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        {
            const juce::MessageManagerLock lock;
            work();
        }
        done = true;
    });

    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return done.load(); }, 60000));
    host.join();
}

/** Runs what the message thread has waiting, and what that posts in turn. */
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

TEST (EditorBuild, ChangesNoParameterNoStateAndNoUndoStep)
{
    struct Case { const char* name; bool onHostThread; bool runMessagesWhileOpen; int instances; bool restoredWithASize; };
    const Case cases[] = {
        { "message thread", false, false, 1, false },
        { "message thread, open a while", false, true, 1, false },
        { "host thread, dropped at once", true, false, 1, false },
        { "host thread, open a while", true, true, 1, false },
        { "host thread, a project that stores the size", true, true, 1, true },
        { "host thread, two instances", true, true, 2, false },
        { "message thread, two instances", false, true, 2, true },
    };

    PresetsTestFolder temp;
    const KWPresetsFile::ScopedDefaultFolder presetsFolder (temp.folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::unique_ptr<KWProcessor>> processors;
        std::vector<std::unique_ptr<HostNotifications>> notifications;
        std::vector<Observed> before;

        for (int i = 0; i < c.instances; ++i)
        {
            processors.push_back (std::make_unique<KWProcessor>());
            moveEverythingAwayFromTheDefaults (*processors.back());

            if (c.restoredWithASize)
            {
                // As a project holds it: every value as text.
                auto& p = *processors.back();
                auto size = p.valueTreeState.state.getOrCreateChildWithName (ids::windowsSize, nullptr);
                size.setProperty (ids::windowsWidth, 1024, nullptr);
                size.setProperty (ids::windowsHeight, 768, nullptr);
                juce::MemoryBlock chunk;
                p.getStateInformation (chunk);
                StateTestUtilities::loadChunk (p, chunk);
                p.undoManager.clearUndoHistory();
            }
            before.emplace_back (*processors.back());
            notifications.push_back (std::make_unique<HostNotifications>());
            processors.back()->addListener (notifications.back().get());
        }

        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors (processors.size());

        const auto build = [&]
        {
            for (size_t i = 0; i < processors.size(); ++i)
                editors[i].reset (processors[i]->createEditor());
        };

        const auto drop = [&]
        {
            for (auto& editor : editors)
                editor.reset();
        };

        if (c.onHostThread)
            onHostThread (build);
        else
            build();

        if (c.runMessagesWhileOpen)
        {
            runPendingMessages();

            // The controls show the host's parameters.
            auto& editor = dynamic_cast<KWEditor&> (*editors.front());
            EXPECT_EQ (editor.sequencerPanel.dryWetSlider.getValue(), 1.0);
            EXPECT_EQ (editor.sequencerPanel.shuffleSlider.getValue(), 0.5);
            EXPECT_FLOAT_EQ ((float) editor.sequencerPanel.smootherSlider.getValue(), 0.3f);
            EXPECT_FALSE (editor.sequencerPanel.stereoMonoButton.getToggleState());
            EXPECT_EQ (editor.sequencerPanel.quantizationBox.getSelectedItemIndex(), 2);

            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (editor.controlPanel.complexityComponent.buttons[(size_t) i]->getToggleState(), i == 2) << "complexity " << i;

            // A host shows, hides and sizes a view a few times before it settles where it began.
            const auto hostHandlesTheView = [&]
            {
                for (size_t i = 0; i < editors.size(); ++i)
                {
                    auto& e = editors[i];
                    e->setVisible (false);
                    e->setVisible (true);

                    // A size no editor opens at, looked at before the view settles.
                    e->setSize (1, 1);
                    processors[i]->stateWatcher.checkForChanges();

                    // Sized away and back between two looks.
                    e->setSize (1000, 750);
                    e->setSize (1024, 768);
                    processors[i]->stateWatcher.checkForChanges();
                }
            };

            if (c.onHostThread)
                onHostThread (hostHandlesTheView);
            else
                hostHandlesTheView();

            runPendingMessages();
        }

        if (c.onHostThread)
            onHostThread (drop);
        else
            drop();

        for (size_t i = 0; i < processors.size(); ++i)
            EXPECT_EQ (Observed (*processors[i]).differencesFrom (before[i]), "") << "instance " << i;

        runPendingMessages();

        for (size_t i = 0; i < processors.size(); ++i)
        {
            EXPECT_EQ (Observed (*processors[i]).differencesFrom (before[i]), "") << "instance " << i << ", messages run";
            processors[i]->stateWatcher.checkForChanges();
            EXPECT_EQ (notifications[i]->nonParameterStateChanges.load(), 0) << "instance " << i;
            processors[i]->removeListener (notifications[i].get());
        }
    }
}

TEST (EditorBuild, KeepsDensityEditsTheStateDoesNotHoldYet)
{
    KWProcessor processor;
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());

    // A density lane edit is committed by nothing; closing and reopening the editor keeps it.
    processor.firstSequencer.densitySteps[5]->setDensity (3);
    editor.reset();
    editor.reset (processor.createEditor());

    EXPECT_EQ (processor.firstSequencer.densitySteps[5]->getDensity(), 3);
}
