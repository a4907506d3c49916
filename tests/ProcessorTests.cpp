/*
 * Pins down what KWProcessor reports to a host: the bus layouts it accepts, its name, MIDI and
 * latency flags, one two-channel bus each way, a single fixed program, the wet buffer size set by
 * prepareToPlay and the editor's opening size. Every test builds its own processor, so nothing
 * carries over between tests.
 */
#include "KWProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One row of the layout table. The lambda at the end of the instantiation turns name into the
// generated test name, so name must stay a valid gtest name with no spaces or punctuation.
struct LayoutCase
{
    const char* name;
    Set in, out;
    bool accepted;
};

// Lets gtest show a failing row by its name rather than as raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BusLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayoutTest, AcceptsOnlyMatchingMonoOrStereo)
{
    KWProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().in);
    layout.outputBuses.add (GetParam().out);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted);
}

// Matching in and out is not enough: Surround51 shows that 5.1 on both sides is refused, so only
// mono to mono and stereo to stereo pass.
INSTANTIATE_TEST_SUITE_P (Layouts, BusLayoutTest,
    ::testing::Values (
        LayoutCase { "MonoToMono", Set::mono(), Set::mono(), true },
        LayoutCase { "StereoToStereo", Set::stereo(), Set::stereo(), true },
        LayoutCase { "MonoToStereo", Set::mono(), Set::stereo(), false },
        LayoutCase { "StereoToMono", Set::stereo(), Set::mono(), false },
        LayoutCase { "StereoTo51", Set::stereo(), Set::create5point1(), false },
        LayoutCase { "Surround51", Set::create5point1(), Set::create5point1(), false },
        LayoutCase { "MonoTo51", Set::mono(), Set::create5point1(), false }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (Processor, PresentsItselfToHosts)
{
    KWProcessor processor;
    EXPECT_EQ (processor.getName(), "Morvane");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, HasOneNamelessProgramThatNeverChanges)
{
    KWProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // The indices -1 and 99 lie outside the one program; setCurrentProgram ignores every index,
    // and every index gets an empty name.
    for (int index : { -1, 0, 1, 99 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_TRUE (processor.getProgramName (index).isEmpty());
    }
}

TEST (Processor, WetBufferFollowsPrepare)
{
    KWProcessor processor;
    // The wet buffer takes the two channels of the main bus and the 256-sample block size passed
    // here.
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.wetBuffer.getNumChannels(), 2);
    EXPECT_EQ (processor.wetBuffer.getNumSamples(), 256);
}

TEST (Processor, EditorOpensAtDefaultSize)
{
    KWProcessor processor;
    // createEditor hands ownership to the caller, and the unique_ptr deletes the editor when the
    // test ends.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 768);
}
} // namespace
