// The host parameters drive the model with no editor open: restores, automation on every
// thread, presets, undo and redo.

#include "GateRig.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
namespace ids = KWIdentifiers;

using ParameterValues = std::vector<std::pair<juce::String, double>>;

void setParameter (KWProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float parameterValue (KWProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

/** The processor's own chunk with some parameters' saved values replaced. */
juce::MemoryBlock chunkWith (KWProcessor& source, const ParameterValues& values)
{
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    EXPECT_NE (xml, nullptr);

    if (xml == nullptr)
        return chunk;

    for (const auto& [id, value] : values)
    {
        bool found = false;

        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            if (child->getStringAttribute ("id") == id)
            {
                child->setAttribute ("value", value);
                found = true;
            }
        }

        EXPECT_TRUE (found) << id;
    }

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

void restore (KWProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

bool deliverPosts (KWProcessor& processor)
{
    return testing_support::runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; });
}

/** Every one of the fourteen away from its default. */
ParameterValues allChanged()
{
    return {
        { ids::dryWetAtt, 0.5 },
        { ids::smoothAtt, 0.25 },
        { ids::shuffleAtt, 0.75 },
        { ids::flowModeAtt, 0 },
        { ids::complexModeAtt, 2 },
        { ids::motionAtt, 2 },
        { ids::qunatizationAtt, 6 },
        { ids::densityCounterAtt, 12 },
        { ids::sequencerStepsCounterAtt, 16 },
        { ids::keyLockAtt, 1 },
        { ids::byPassAtt, 0 },
        { ids::infinityButtonAtt, 1 },
        { ids::splitActiveButtonAtt, 0 },
        { ids::linkSequenceActiveAtt, 1 },
    };
}

/** The model values standing for allChanged, where the editor's controls would put them. */
void expectModelHoldsAllChanged (KWProcessor& processor)
{
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;
    auto& volume = *processor.volume;

    EXPECT_EQ (volume.dryWet.load(), 0.5f);
    EXPECT_EQ (volume.smoother.load(), 0.25f);
    EXPECT_FALSE (volume.byPassActive.load());
    EXPECT_FALSE (volume.stereoMode.load());

    EXPECT_EQ (first.quantization.load(), KWNoteLength::eighth);
    EXPECT_EQ (processor.playhead.quantization.load(), KWNoteLength::eighth);
    EXPECT_EQ (first.motion.load(), KWMotion::pingPong);
    EXPECT_TRUE (first.lockStepsActive.load());

    for (auto* sequencer : { &first, &second })
    {
        SCOPED_TRACE (sequencer == &first ? "first" : "second");
        EXPECT_EQ (sequencer->shuffle.load(), 0.75f);
        EXPECT_FALSE (sequencer->flowModeActive.load());
        EXPECT_EQ (sequencer->complexity.load(), KWComplexity::complex);
        EXPECT_EQ (sequencer->densityCounter.load(), 12);
        EXPECT_TRUE (sequencer->infinityActive.load());
        EXPECT_TRUE (sequencer->linkSequenceActive.load());

        // The sequence length is not a parameter the model follows.
        EXPECT_EQ (sequencer->sequencerLength.load(), 32);
    }

    // The editor sets the direction and lock editing on the first sequence alone.
    EXPECT_EQ (second.motion.load(), KWMotion::forward);
    EXPECT_FALSE (second.lockStepsActive.load());
}

/** Counts what the model announces. */
struct Announcements : public KWSequencer::Listener,
                       public KWVolume::Listener,
                       public KWManager::Listener
{
    explicit Announcements (KWProcessor& p) : processor (p)
    {
        processor.firstSequencer.addListener (this);
        processor.volume->addListener (this);
        processor.manager.addListener (this);
    }

    ~Announcements() override
    {
        processor.firstSequencer.removeListener (this);
        processor.volume->removeListener (this);
        processor.manager.removeListener (this);
    }

    void quantizationChanged (KWNoteLength) override { ++quantization; }
    void complexityChanged (KWComplexity) override { ++complexity; }
    void flowModeActiveChanged (bool) override { ++flowMode; }
    void infinityActiveChanged (bool) override { ++infinity; }
    void shuffleChanged (float) override { ++shuffle; }
    void dryWetChanged (float) override { ++dryWet; }
    void anyParameterChanged() override { ++anyParameter; }

    std::vector<int> all() const { return { quantization, complexity, flowMode, infinity, shuffle, dryWet, anyParameter }; }

    KWProcessor& processor;
    int quantization = 0, complexity = 0, flowMode = 0, infinity = 0, shuffle = 0, dryWet = 0, anyParameter = 0;
};
} // namespace

//==============================================================================
TEST (ParameterBridge, RestoredStateReachesTheModelWithoutAnEditor)
{
    KWProcessor source;
    const auto chunk = chunkWith (source, allChanged());

    KWProcessor processor;
    restore (processor, chunk);

    // Restored on the message thread: everything is in place at once.
    expectModelHoldsAllChanged (processor);

    // The parameters themselves are the restored ones.
    for (const auto& [id, value] : allChanged())
        EXPECT_EQ (parameterValue (processor, id), (float) value) << id;
}

TEST (ParameterBridge, RestoreOnAHostThreadFinishesItsWorkBeforeItReturns)
{
    KWProcessor source;
    const auto chunk = chunkWith (source, allChanged());

    // The host thread is not the message thread, and the message loop runs meanwhile, as in a
    // Linux host before it attaches a run loop. The restore holds the message thread still for
    // the whole call, so the settings that save the state tree (flow, complexity, infinity)
    // are applied on the host thread, before the call returns, rather than racing it later.
    KWProcessor processor;
    std::atomic<bool> restored { false };
    bool flowMode = true, infinity = false;
    KWComplexity complexity = KWComplexity::normal;

    std::thread hostThread ([&]
    {
        restore (processor, chunk);
        flowMode = processor.firstSequencer.flowModeActive.load();
        complexity = processor.firstSequencer.complexity.load();
        infinity = processor.firstSequencer.infinityActive.load();
        restored = true;
    });

    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return restored.load(); }, 30000));
    hostThread.join();

    EXPECT_FALSE (flowMode);
    EXPECT_NE (complexity, KWComplexity::normal);
    EXPECT_TRUE (infinity);
    expectModelHoldsAllChanged (processor);
    ASSERT_TRUE (deliverPosts (processor));
}

//==============================================================================
namespace
{
struct RenderCase
{
    const char* name;
    ParameterValues parameters;
    GatePattern settings; // levels and densities are filled in by the test
};

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;

    {
        RenderCase c { "EighthBackwardHalfWet", {}, {} };
        c.parameters = { { ids::qunatizationAtt, 6 }, { ids::shuffleAtt, 0.5 }, { ids::motionAtt, 1 },
                         { ids::dryWetAtt, 0.5 }, { ids::smoothAtt, 0.25 } };
        c.settings.noteValue = KWNoteLength::eighth;
        c.settings.shuffle = 0.5f;
        c.settings.motion = KWMotion::backward;
        c.settings.dryWet = 0.5f;
        c.settings.smoother = 0.25f;
        cases.push_back (c);
    }

    {
        RenderCase c { "TripletPingPongMono", {}, {} };
        c.parameters = { { ids::qunatizationAtt, 9 }, { ids::shuffleAtt, 0.75 }, { ids::motionAtt, 2 },
                         { ids::dryWetAtt, 0.75 }, { ids::smoothAtt, 0.875 }, { ids::splitActiveButtonAtt, 0 },
                         // Settings whose setters save the state: the restored pattern stays.
                         { ids::flowModeAtt, 0 }, { ids::complexModeAtt, 0 }, { ids::infinityButtonAtt, 1 } };
        c.settings.noteValue = KWNoteLength::sixteenthTriplet;
        c.settings.shuffle = 0.75f;
        c.settings.motion = KWMotion::pingPong;
        c.settings.dryWet = 0.75f;
        c.settings.smoother = 0.875f;
        c.settings.stereo = false;
        cases.push_back (c);
    }

    {
        RenderCase c { "QuarterEffectOff", {}, {} };
        c.parameters = { { ids::qunatizationAtt, 4 }, { ids::byPassAtt, 0 }, { ids::smoothAtt, 0.0 } };
        c.settings.noteValue = KWNoteLength::quarter;
        c.settings.effectOn = false;
        c.settings.smoother = 0.0f;
        cases.push_back (c);
    }

    return cases;
}

void PrintTo (const RenderCase& c, std::ostream* os) { *os << c.name; }

class RestoredRender : public ::testing::TestWithParam<RenderCase> {};
} // namespace

TEST_P (RestoredRender, PlaysTheSavedSettings)
{
    const auto& c = GetParam();

    GatePattern pattern;
    juce::Random random (21);

    for (int q = 0; q < 2; ++q)
    {
        for (int s = 0; s < 64; ++s)
        {
            pattern.levels[(size_t) q][(size_t) s] = (float) random.nextInt (5) * 0.25f;
            pattern.densities[(size_t) q][(size_t) s] = 1 + random.nextInt (4);
        }
    }

    // The session that saved: its pattern with default settings, and the parameters of the case.
    GateRig saved (2, pattern.sampleRate, 512);
    saved.apply (pattern);
    const auto chunk = chunkWith (*saved.processor, c.parameters);

    // The project reopened: a new instance, no editor.
    GateRig reopened (2, pattern.sampleRate, 512);
    restore (*reopened.processor, chunk);

    // With infinity on the pattern is diced at the end of every pass; this render compares the
    // restored pattern, so the automatic dice is kept beyond its end.
    for (auto* sequencer : { &reopened.processor->firstSequencer, &reopened.processor->secondSequencer })
        sequencer->setInfinityStepperCount (1000);

    auto expectedSettings = c.settings;
    expectedSettings.levels = pattern.levels;
    expectedSettings.densities = pattern.densities;

    GateOracle oracle;
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> actual (2, blockSize), expected (2, blockSize), scratch (2, blockSize);
    std::int64_t position = 0;

    for (int block = 0; block < 400; ++block, position += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                actual.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        expected.makeCopyOf (actual, true);
        reopened.process (actual, position, true);
        oracle.processBlock (expectedSettings, position, true, expected.getArrayOfWritePointers(),
                             scratch.getArrayOfWritePointers(), 2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (actual.getSample (ch, i), expected.getSample (ch, i), 1e-6)
                    << "block " << block << ", channel " << ch << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, RestoredRender, ::testing::ValuesIn (renderCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST (ParameterBridge, AChangeIsAppliedOnce)
{
    KWProcessor processor;
    Announcements heard (processor);

    setParameter (processor, ids::qunatizationAtt, 6);
    setParameter (processor, ids::complexModeAtt, 2);
    setParameter (processor, ids::flowModeAtt, 0);
    setParameter (processor, ids::infinityButtonAtt, 1);
    setParameter (processor, ids::shuffleAtt, 0.5f);
    setParameter (processor, ids::dryWetAtt, 0.5f);

    // One announcement each; anyParameterChanged from quantization, complexity, flow mode,
    // infinity and shuffle (the dry/wet setter does not report a user change).
    EXPECT_EQ (heard.all(), (std::vector<int> { 1, 1, 1, 1, 1, 1, 5 }));
    EXPECT_EQ (processor.secondSequencer.complexity.load(), KWComplexity::complex);
    EXPECT_FALSE (processor.secondSequencer.flowModeActive.load());

    // The same values again change nothing more.
    setParameter (processor, ids::qunatizationAtt, 6);
    setParameter (processor, ids::complexModeAtt, 2);
    EXPECT_EQ (heard.all(), (std::vector<int> { 1, 1, 1, 1, 1, 1, 5 }));

    // Nor does a restore of the state as it stands, which passes every parameter on again
    // (only the reloaded pattern announces itself).
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    restore (processor, chunk);

    auto settingsAnnounced = heard.all();
    settingsAnnounced.pop_back();
    EXPECT_EQ (settingsAnnounced, (std::vector<int> { 1, 1, 1, 1, 1, 1 }));
}

TEST (ParameterBridge, ModelChangesElsewhereLeaveTheParameters)
{
    KWProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;

    // What MIDI learn does: the setters, straight.
    first.setQuantization (KWNoteLength::eighth);
    first.setMotion (KWMotion::backward);
    first.setComplexity (KWComplexity::subtle);
    second.setComplexity (KWComplexity::subtle);
    first.setInfinityActive (true);
    second.setInfinityActive (true);
    first.setShuffle (0.5f);
    second.setShuffle (0.5f);
    processor.volume->setDryWet (0.25f);
    processor.volume->setStereoMode (false);
    ASSERT_TRUE (deliverPosts (processor));

    EXPECT_EQ (parameterValue (processor, ids::qunatizationAtt), 8.0f);
    EXPECT_EQ (parameterValue (processor, ids::motionAtt), 0.0f);
    EXPECT_EQ (parameterValue (processor, ids::complexModeAtt), 1.0f);
    EXPECT_EQ (parameterValue (processor, ids::infinityButtonAtt), 0.0f);
    EXPECT_EQ (parameterValue (processor, ids::shuffleAtt), 0.0f);
    EXPECT_EQ (parameterValue (processor, ids::dryWetAtt), 1.0f);
    EXPECT_EQ (parameterValue (processor, ids::splitActiveButtonAtt), 1.0f);

    // Restoring the host's state puts the model back where the parameters stand, though not
    // one parameter changed value.
    restore (processor, chunk);

    EXPECT_EQ (first.quantization.load(), KWNoteLength::sixteenth);
    EXPECT_EQ (processor.playhead.quantization.load(), KWNoteLength::sixteenth);
    EXPECT_EQ (first.motion.load(), KWMotion::forward);
    EXPECT_EQ (first.complexity.load(), KWComplexity::normal);
    EXPECT_EQ (second.complexity.load(), KWComplexity::normal);
    EXPECT_FALSE (first.infinityActive.load());
    EXPECT_FALSE (second.infinityActive.load());
    EXPECT_EQ (first.shuffle.load(), 0.0f);
    EXPECT_EQ (processor.volume->dryWet.load(), 1.0f);
    EXPECT_TRUE (processor.volume->stereoMode.load());
}

TEST (ParameterBridge, PresetWritesUndoAndRedoReachTheModel)
{
    KWProcessor processor;
    auto& parameters = processor.valueTreeState;

    // A preset writes through the parameters' values, which go through the undo manager.
    processor.undoManager.beginNewTransaction();
    parameters.getParameterAsValue (ids::qunatizationAtt) = 4;
    parameters.getParameterAsValue (ids::dryWetAtt) = 0.25;
    parameters.getParameterAsValue (ids::flowModeAtt) = false;
    parameters.getParameterAsValue (ids::linkSequenceActiveAtt) = true;

    auto expectModel = [&] (KWNoteLength note, float dryWet, bool flow, bool link)
    {
        EXPECT_EQ (processor.playhead.quantization.load(), note);
        EXPECT_EQ (processor.volume->dryWet.load(), dryWet);
        EXPECT_EQ (processor.firstSequencer.flowModeActive.load(), flow);
        EXPECT_EQ (processor.secondSequencer.flowModeActive.load(), flow);
        EXPECT_EQ (processor.firstSequencer.linkSequenceActive.load(), link);
        EXPECT_EQ (processor.secondSequencer.linkSequenceActive.load(), link);
    };

    expectModel (KWNoteLength::quarter, 0.25f, false, true);

    processor.manager.state.undo();
    expectModel (KWNoteLength::sixteenth, 1.0f, true, false);

    processor.manager.state.redo();
    expectModel (KWNoteLength::quarter, 0.25f, false, true);
}

TEST (ParameterBridge, InfinityFollowsTheLitSection)
{
    KWProcessor processor;
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;

    // Disintegrate lights the infinity section with the automatic dice off.
    first.setDisintegrationActive (KWDisintegrationMode::disintegrationOn);
    second.setDisintegrationActive (KWDisintegrationMode::disintegrationOn);
    ASSERT_FALSE (first.infinityActive.load());

    // Switching the lit toggle on changes nothing ...
    setParameter (processor, ids::infinityButtonAtt, 1);
    EXPECT_EQ (first.disintegrationMode.load(), KWDisintegrationMode::disintegrationOn);
    EXPECT_FALSE (first.infinityActive.load());

    // ... switching it off ends disintegrate on both sequences.
    setParameter (processor, ids::infinityButtonAtt, 0);
    EXPECT_EQ (first.disintegrationMode.load(), KWDisintegrationMode::growOff);
    EXPECT_EQ (second.disintegrationMode.load(), KWDisintegrationMode::growOff);

    setParameter (processor, ids::infinityButtonAtt, 1);
    EXPECT_TRUE (first.infinityActive.load());
    EXPECT_TRUE (second.infinityActive.load());
}

//==============================================================================
namespace
{
/** A host play head that runs something the first time the processor reads it, that is
    inside the audio callback. */
struct ChangingHost : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (auto work = std::exchange (change, {}))
            work();

        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }

    mutable std::function<void()> change;
};
} // namespace

TEST (ParameterBridge, AutomationInsideTheAudioCallback)
{
    GateRig rig (2, 44100.0, 512);
    auto& processor = *rig.processor;
    ChangingHost host;
    processor.setPlayHead (&host);

    host.change = [&processor]
    {
        setParameter (processor, ids::qunatizationAtt, 6);
        setParameter (processor, ids::dryWetAtt, 0.25f);
        setParameter (processor, ids::flowModeAtt, 0);
        setParameter (processor, ids::complexModeAtt, 0);
    };

    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();

    // As a wrapper calls the callback: on its own thread, holding the callback lock, which the
    // note value takes again.
    std::thread audioThread ([&]
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processBlock (audio, rig.midi);
    });
    audioThread.join();

    EXPECT_EQ (processor.playhead.quantization.load(), KWNoteLength::eighth);
    EXPECT_EQ (processor.volume->dryWet.load(), 0.25f);
    EXPECT_EQ (processor.previousWet, 0.25f);

    // Flow mode and complexity save the state tree: not there.
    EXPECT_TRUE (processor.firstSequencer.flowModeActive.load());
    EXPECT_EQ (processor.firstSequencer.complexity.load(), KWComplexity::normal);

    ASSERT_TRUE (deliverPosts (processor));
    EXPECT_FALSE (processor.firstSequencer.flowModeActive.load());
    EXPECT_FALSE (processor.secondSequencer.flowModeActive.load());
    EXPECT_EQ (processor.firstSequencer.complexity.load(), KWComplexity::subtle);
    EXPECT_EQ (processor.secondSequencer.complexity.load(), KWComplexity::subtle);
}

TEST (ParameterBridge, NoteValueFromAnotherThreadWaitsForTheBlock)
{
    KWProcessor processor;
    juce::WaitableEvent blockStarted, blockMayEnd;

    // A long block on the audio thread: it lasts until the host's change has been made.
    std::thread audioThread ([&]
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        blockStarted.signal();
        blockMayEnd.wait (30000);
    });

    EXPECT_TRUE (blockStarted.wait (30000));

    // The host's thread is not held up (it may hold the toolkit's parameter locks, which the
    // audio thread can need): the change waits for the block on the message thread.
    std::thread hostThread ([&] { setParameter (processor, ids::qunatizationAtt, 6); });
    hostThread.join();
    EXPECT_EQ (processor.playhead.quantization.load(), KWNoteLength::sixteenth);

    blockMayEnd.signal();
    audioThread.join();
    ASSERT_TRUE (deliverPosts (processor));
    EXPECT_EQ (processor.firstSequencer.quantization.load(), KWNoteLength::eighth);
    EXPECT_EQ (processor.playhead.quantization.load(), KWNoteLength::eighth);
}

//==============================================================================
namespace
{
/** The model where the parameters put it, one setting at a time. */
void expectModelAtTheParameters (KWProcessor& processor)
{
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;
    auto& volume = *processor.volume;
    auto value = [&processor] (const juce::String& id) { return parameterValue (processor, id); };
    auto on = [&value] (const juce::String& id) { return value (id) >= 0.5f; };
    auto whole = [&value] (const juce::String& id) { return juce::roundToInt (value (id)); };

    EXPECT_EQ (volume.dryWet.load(), value (ids::dryWetAtt));
    EXPECT_EQ (volume.smoother.load(), value (ids::smoothAtt));
    EXPECT_EQ (volume.byPassActive.load(), on (ids::byPassAtt));
    EXPECT_EQ (volume.stereoMode.load(), on (ids::splitActiveButtonAtt));
    EXPECT_EQ ((int) first.motion.load(), whole (ids::motionAtt));
    EXPECT_EQ ((int) first.quantization.load(), whole (ids::qunatizationAtt) - 1);
    EXPECT_EQ ((int) processor.playhead.quantization.load(), whole (ids::qunatizationAtt) - 1);
    EXPECT_EQ (first.lockStepsActive.load(), on (ids::keyLockAtt));

    for (auto* sequencer : { &first, &second })
    {
        SCOPED_TRACE (sequencer == &first ? "first" : "second");
        EXPECT_EQ (sequencer->shuffle.load(), value (ids::shuffleAtt));
        EXPECT_EQ (sequencer->flowModeActive.load(), on (ids::flowModeAtt));
        EXPECT_EQ ((int) sequencer->complexity.load(), whole (ids::complexModeAtt));
        EXPECT_EQ (sequencer->densityCounter.load(), whole (ids::densityCounterAtt));
        EXPECT_EQ (sequencer->infinityActive.load(), on (ids::infinityButtonAtt));
        EXPECT_EQ (sequencer->linkSequenceActive.load(), on (ids::linkSequenceActiveAtt));
    }
}
} // namespace

TEST (ParameterBridge, ConcurrentChangesEndWithTheModelAtTheParameters)
{
    GateRig rig (2, 44100.0, 256);
    auto& processor = *rig.processor;

    KWProcessor other;
    const auto chunkA = chunkWith (other, allChanged());
    juce::MemoryBlock chunkB;
    other.getStateInformation (chunkB);

    const auto& parameters = processor.getParameters();
    ChangingHost host;
    processor.setPlayHead (&host);

    // The audio thread automates everything, before and inside its blocks, while the message
    // thread restores states and writes parameters as presets do.
    std::atomic<bool> stop { false };
    std::thread audioThread ([&]
    {
        juce::Random random (7);
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();

        while (! stop.load())
        {
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

            host.change = [&parameters, seed = random.nextInt()]
            {
                juce::Random r (seed);
                parameters[r.nextInt (parameters.size())]->setValueNotifyingHost (r.nextFloat());
            };

            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (audio, rig.midi);
        }
    });

    juce::Random random (8);

    for (int round = 0; round < 200; ++round)
    {
        restore (processor, round % 2 == 0 ? chunkA : chunkB);
        processor.valueTreeState.getParameterAsValue (ids::qunatizationAtt) = 1 + random.nextInt (12);
        processor.valueTreeState.getParameterAsValue (ids::dryWetAtt) = random.nextDouble();
        processor.valueTreeState.getParameterAsValue (ids::flowModeAtt) = random.nextBool();
        testing_support::runMessageLoop (1);
    }

    stop = true;
    audioThread.join();
    ASSERT_TRUE (deliverPosts (processor));
    expectModelAtTheParameters (processor);

    // And the model keeps following from here.
    restore (processor, chunkA);
    expectModelHoldsAllChanged (processor);
    expectModelAtTheParameters (processor);
}
