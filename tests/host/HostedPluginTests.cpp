/*
 * Loads the built plug-in through the fixture the way a host would and checks it from the host's
 * side: how it describes itself, which bus layouts it accepts, its parameter list, processing at
 * several block sizes, host bypass, state round trips and the editor's lifetime. Each test works
 * on the fixture's plugin and drives it with process(blocks, size[, midi]), then reads the last
 * processed block from audio. createAnotherInstance supplies a second instance to restore state
 * into. Tests that open a window skip when DISPLAY is unset.
 */
#include "HostedMorvane.h"

namespace
{
/** The automatable parameters the processor itself declares, in the order a host lists them.
    The VST3 wrapper adds its own bypass parameter after them. */
const std::vector<std::string> processorParameterNames {
    "DryWet", "Smoother", "Shuffle", "FlowMode", "Complexity", "Motion", "Quantization",
    "densityCounter", "sequencerSteps", "KeyLock", "ByPass", "InfinityToggle", "SplitActiveButton",
    "linkSequenceActiveButton"
};

// Multiplied by controllersPerChannel, this gives the count of hidden controller parameters the
// listing test expects: 16 * 130 = 2080.
constexpr int midiChannels = 16;
constexpr int controllersPerChannel = 130; // 128 controllers, channel pressure, pitch bend

// Identifies the wrapper's hidden controller parameters by their name prefix alone. The listing
// test fails on any other parameter that is not automatable.
bool isMidiControllerEmulation (const juce::AudioProcessorParameter& p)
{
    return p.getName (64).startsWith ("MIDI CC ");
}
}

TEST_F (HostedMorvane, DescribesItselfToTheHost)
{
    EXPECT_EQ (description.name.toStdString(), "Morvane");
    EXPECT_EQ (description.manufacturerName.toStdString(), "Kestrelwave");
    EXPECT_EQ (description.category.toStdString(), "Fx");
    EXPECT_EQ (description.version.toStdString(), "1.1.3");
    EXPECT_EQ (description.pluginFormatName.toStdString(), "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_EQ (plugin->getName().toStdString(), "Morvane");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_FALSE (plugin->isMidiEffect());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_F (HostedMorvane, HasOneStereoInputAndOneStereoOutput)
{
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedMorvane, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;

    // Only matching mono or stereo on both sides may be accepted; each mismatch and the 5.1 output
    // must be refused.
    const struct { const char* name; Set in, out; bool accepted; } cases[] {
        { "mono to mono",     Set::mono(),   Set::mono(),   true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo",   Set::mono(),   Set::stereo(), false },
        { "stereo to mono",   Set::stereo(), Set::mono(),   false },
        { "stereo to 5.1",    Set::stereo(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        // Built fresh for each case, so buses from an earlier case never pile up in the layout
        // under test.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // A mono track: the host switches the plug-in to mono and it processes in mono.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    // This is an ASSERT because a refused layout would leave the plug-in in stereo, and the
    // channel count and processing checks below would then test the wrong layout.
    ASSERT_TRUE (plugin->setBusesLayout (mono));
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
    process (4, blockSize);

    // In mono there is one channel, so only channel 0 is checked.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (audio.getSample (0, i)));
}

TEST_F (HostedMorvane, ListsItsParametersAndTheWrapperBypass)
{
    const auto& params = plugin->getParameters();

    std::vector<std::string> automatable;
    int emulatedControllers = 0;

    // Each parameter lands in exactly one group. Automatable ones are kept by name in host order,
    // controller emulations are counted, and anything else is reported as a failure.
    for (auto* p : params)
    {
        if (p->isAutomatable())
            automatable.push_back (p->getName (64).toStdString());
        else if (isMidiControllerEmulation (*p))
            ++emulatedControllers;
        else
            ADD_FAILURE() << "unexpected hidden parameter " << p->getName (64);
    }

    auto expected = processorParameterNames;
    // The wrapper appends its bypass after the processor's 14 parameters, so the expected list
    // ends with Bypass and its index is 14.
    expected.push_back ("Bypass");
    EXPECT_EQ (automatable, expected);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (64).toStdString(), "Bypass");
    EXPECT_EQ (bypass->getParameterIndex(), (int) processorParameterNames.size());

    // Controller messages reach a VST3 plug-in only through these hidden parameters.
    EXPECT_EQ (emulatedControllers, midiChannels * controllersPerChannel);
}

TEST_F (HostedMorvane, ProcessesAudioAndMidiInEveryBlockSize)
{
    juce::MidiBuffer midiIn;
    // A controller change at sample 0 and a note-on at sample 10. In the 1-sample round the
    // note-on is positioned beyond the block.
    midiIn.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 0);
    midiIn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

    // The usual blockSize first, then small, single-sample and large blocks. releaseResources at
    // the end of each round means the next size starts from a released plug-in.
    for (auto size : { blockSize, 64, 1, 4096 })
    {
        SCOPED_TRACE (size);
        process (8, size, midiIn);

        ASSERT_EQ (audio.getNumChannels(), 2);
        ASSERT_EQ (audio.getNumSamples(), size);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << ch << ":" << i;

        plugin->releaseResources();
    }
}

TEST_F (HostedMorvane, PassesAudioThroughWhileTheHostBypassesIt)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // A normalised value of 1.0 switches the host bypass on.
    bypass->setValueNotifyingHost (1.0f);

    constexpr int numBlocks = 4;
    process (numBlocks, blockSize);

    // Only the last of the four blocks is compared. Its sample i must equal the input at absolute
    // position 3 * blockSize + i, so the bypass adds no delay and leaves the signal unchanged.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_FLOAT_EQ (audio.getSample (ch, i), inputSample ((numBlocks - 1) * blockSize + i))
                << ch << ":" << i;
}

TEST_F (HostedMorvane, RestoresItsStateIntoAnotherInstance)
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // What the host saves again right after restoring is what it restored.
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    plugin->getStateInformation (again);
    EXPECT_EQ (again, state);

    // A separate instance proves the state carries everything, not just what the first instance
    // already held.
    auto other = createAnotherInstance();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock restored;
    other->getStateInformation (restored);
    EXPECT_EQ (restored, state);
}

TEST_F (HostedMorvane, KeepsTheBypassInItsState)
{
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto other = createAnotherInstance();
    ASSERT_NE (other, nullptr);
    // The fresh instance starts unbypassed, so reading 1.0 afterwards can only come from the
    // restored state.
    ASSERT_EQ (other->getBypassParameter()->getValue(), 0.0f);
    other->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other->getBypassParameter()->getValue(), 1.0f);
}

TEST_F (HostedMorvane, SurvivesAStateItDoesNotUnderstand)
{
    const char garbage[] = "not a state chunk at all";
    // sizeof includes the terminating null. Next comes an empty state with a null pointer; after
    // both the plug-in must still process and save a non-empty state.
    plugin->setStateInformation (garbage, (int) sizeof (garbage));
    plugin->setStateInformation (nullptr, 0);
    process (2, blockSize);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
}

// Cases named *OnScreen need an X display: ctest runs them under Xvfb (Host.OnScreen).
TEST_F (HostedMorvane, OpensAndClosesItsEditorOnScreen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    process (2, blockSize);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // Two rounds, so that opening an editor after one has already been deleted is checked as
        // well.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // A new instance opens at the editor's default size.
        EXPECT_EQ (editor->getWidth(), 1024);
        EXPECT_EQ (editor->getHeight(), 768);

        {
            juce::DocumentWindow window ("host", juce::Colours::black, juce::DocumentWindow::closeButton);
            window.setUsingNativeTitleBar (true);
            // Non-owned, so the unique_ptr keeps ownership. clearContentComponent detaches the
            // editor before the window is destroyed at the end of the block.
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);

            // Let the plug-in's view attach and paint while audio keeps running.
            for (int i = 0; i < 10; ++i)
            {
                // Ten turns, each running the message loop for 30 ms and then processing one
                // block.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
                process (1, blockSize);
            }

            EXPECT_TRUE (editor->isShowing());
            EXPECT_EQ (editor->getWidth(), 1024);
            window.clearContentComponent();
        }

        // The host deletes the editor before it ever deletes the plug-in.
        editor.reset();
        // Runs pending messages for 20 ms after the editor is gone, before the next round opens a
        // new one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}
