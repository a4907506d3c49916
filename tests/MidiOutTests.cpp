/*
 * Tests for the part of KWProcessor that turns two gate levels into MIDI controller messages,
 * reached through processor.manager.midiOut. A recorder listener logs every change announcement as
 * text so tests can compare the order and values of callbacks. The tests cover the defaults,
 * setters that announce only real changes, range bounds that push each other and clamp to 0..127,
 * saving to and loading from a ValueTree, the bytes that process writes into a host block,
 * allocation counts inside process, and announcements made from another thread.
 */
#include "AllocationCounter.h"
#include "KWProcessor.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using testing_support::runMessageLoopUntil;

namespace
{
using Log = std::vector<std::string>;

// Turns each listener callback into one "name value" entry, so a whole sequence of announcements
// compares as a single vector.
struct MidiOutRecorder : KWMidiOut::Listener
{
    // Taking int makes a bool log as 0 or 1 and a uint8_t log as a number rather than as a
    // character.
    void add (const char* name, int v) { log.push_back (std::string (name) + " " + std::to_string (v)); }

    void outActive1Changed (bool v) override { add ("active1", v); }
    void outActive2Changed (bool v) override { add ("active2", v); }
    void midiChannelOut1Changed (std::uint8_t v) override { add ("channel1", v); }
    void midiChannelOut2Changed (std::uint8_t v) override { add ("channel2", v); }
    void ccOut1Changed (std::uint8_t v) override { add ("cc1", v); }
    void ccOut2Changed (std::uint8_t v) override { add ("cc2", v); }
    void minRange1Changed (int v) override { add ("min1", v); }
    void maxRange1Changed (int v) override { add ("max1", v); }
    void minRange2Changed (int v) override { add ("min2", v); }
    void maxRange2Changed (int v) override { add ("max2", v); }

    Log log;
};

/** A message as the bytes on the wire and its sample position, for readable comparisons. */
std::string describe (const juce::MidiMessageMetadata& m)
{
    juce::String s;

    for (int i = 0; i < m.numBytes; ++i)
        s << juce::String::toHexString ((int) m.data[i]).paddedLeft ('0', 2).toUpperCase() << " ";

    return (s << "@" << m.samplePosition).toStdString();
}

std::vector<std::string> describe (const juce::MidiBuffer& buffer)
{
    std::vector<std::string> result;

    // Follows the buffer's own order, so the comparisons also check the order of events.
    for (const auto m : buffer)
        result.push_back (describe (m));

    return result;
}

class MidiOutTest : public ::testing::Test
{
protected:
    // The listener is removed in the destructor body, which runs before any member is destroyed,
    // so the recorder is still alive when it is detached.
    MidiOutTest() { midiOut.addListener (&recorder); }
    ~MidiOutTest() override { midiOut.removeListener (&recorder); }

    /** A block's MIDI as a host hands it in: some notes and controllers at various positions. */
    static juce::MidiBuffer incomingBlock()
    {
        juce::MidiBuffer b;
        // Three unrelated events at samples 3, 10 and 200. The tests expect none of them to
        // survive process.
        b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        b.addEvent (juce::MidiMessage::controllerEvent (2, 7, 99), 10);
        b.addEvent (juce::MidiMessage::pitchWheel (1, 100), 200);
        return b;
    }

    KWProcessor processor;
    // Declared after processor, so it binds only once the processor is built.
    KWMidiOut& midiOut = processor.manager.midiOut;
    MidiOutRecorder recorder;
};
} // namespace

TEST_F (MidiOutTest, StartsWithBothOutputsOffOnAllChannelsOnControllersTwoAndThree)
{
    EXPECT_FALSE (midiOut.outActive1);
    EXPECT_FALSE (midiOut.outActive2);
    EXPECT_EQ (midiOut.midiChannelOut1, 0);
    EXPECT_EQ (midiOut.midiChannelOut2, 0);
    EXPECT_EQ (midiOut.ccOut1, 2);
    EXPECT_EQ (midiOut.ccOut2, 3);
    EXPECT_EQ (midiOut.minRange1, 0);
    EXPECT_EQ (midiOut.maxRange1, 127);
    EXPECT_EQ (midiOut.minRange2, 0);
    EXPECT_EQ (midiOut.maxRange2, 127);
}

TEST_F (MidiOutTest, EachSetterAnnouncesAChangeOnceWithTheNewValue)
{
    // Any call that repeats the current value adds nothing to the log: false for active1, channel
    // 0, controller 2, minimum 0, and the second maximum of 110.
    midiOut.setOutActive1 (false);
    midiOut.setOutActive1 (true);
    midiOut.setOutActive1 (true);
    midiOut.setOutActive2 (true);
    midiOut.setMidiChannelOut1 (0);
    midiOut.setMidiChannelOut1 (5);
    midiOut.setMidiChannelOut2 (16);
    midiOut.setCCOut1 (2);
    midiOut.setCCOut1 (74);
    midiOut.setCCOut2 (75);
    midiOut.setMinRange1 (0);
    midiOut.setMinRange1 (10);
    midiOut.setMaxRange1 (100);
    midiOut.setMinRange2 (20);
    midiOut.setMaxRange2 (110);
    midiOut.setMaxRange2 (110);

    EXPECT_EQ (recorder.log, (Log { "active1 1", "active2 1", "channel1 5", "channel2 16", "cc1 74", "cc2 75",
                                    "min1 10", "max1 100", "min2 20", "max2 110" }));
}

TEST_F (MidiOutTest, RangeSettersKeepTheMinimumAtOrBelowTheMaximum)
{
    // Equal is not above: no push.
    midiOut.setMinRange1 (127);
    EXPECT_EQ (midiOut.minRange1, 127);
    EXPECT_EQ (midiOut.maxRange1, 127);
    EXPECT_EQ (recorder.log, (Log { "min1 127" }));

    // Above the maximum pushes it one higher; the push is announced first.
    midiOut.setMinRange1 (0);
    midiOut.setMaxRange1 (100);
    recorder.log.clear();
    // 110 is above the maximum of 100, so the maximum becomes 111.
    midiOut.setMinRange1 (110);
    EXPECT_EQ (midiOut.minRange1, 110);
    EXPECT_EQ (midiOut.maxRange1, 111);
    EXPECT_EQ (recorder.log, (Log { "max1 111", "min1 110" }));

    // A maximum below the minimum pushes the minimum one lower.
    midiOut.setMinRange2 (50);
    recorder.log.clear();
    // 10 is below the minimum of 50, so the minimum becomes 9 and is announced before the maximum.
    midiOut.setMaxRange2 (10);
    EXPECT_EQ (midiOut.minRange2, 9);
    EXPECT_EQ (midiOut.maxRange2, 10);
    EXPECT_EQ (recorder.log, (Log { "min2 9", "max2 10" }));
}

TEST_F (MidiOutTest, RangesStayInsideADataByteWhateverTheyAreGiven)
{
    // A push never leaves 0..127: the range closes at the edge instead.
    midiOut.setMaxRange1 (100);
    recorder.log.clear();
    // The push would make the maximum 128, so it stops at 127 and the range closes at 127..127.
    midiOut.setMinRange1 (127);
    EXPECT_EQ (midiOut.minRange1, 127);
    EXPECT_EQ (midiOut.maxRange1, 127);
    EXPECT_EQ (recorder.log, (Log { "max1 127", "min1 127" }));

    midiOut.setMinRange2 (50);
    // The matching case at the bottom: a push to -1 stops at 0, giving 0..0.
    midiOut.setMaxRange2 (0);
    EXPECT_EQ (midiOut.minRange2, 0);
    EXPECT_EQ (midiOut.maxRange2, 0);

    // A host state may hold any int; the extremes once overflowed the push beside them.
    struct Case { int min1, max1, min2, max2; int expectedMin1, expectedMax1, expectedMin2, expectedMax2; };

    // First row: min1 INT_MAX clamps to 127, then max1 INT_MIN clamps to 0 and drags min1 down to
    // 0. min2 and max2 clamp to 0 and 127. Third row: 200 and 300 both land on 127, while -5 and
    // -1 both land on 0.
    const Case cases[] {
        { INT_MAX, INT_MIN, INT_MIN, INT_MAX,   0, 0, 0, 127 },
        { INT_MIN, INT_MAX, INT_MAX, INT_MIN,   0, 127, 0, 0 },
        { 200, 300, -5, -1,                     127, 127, 0, 0 },
        { 12, 64, 3, 4,                         12, 64, 3, 4 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("gateNonAutoParent");
        tree.setProperty ("minRange1", c.min1, nullptr);
        tree.setProperty ("maxRange1", c.max1, nullptr);
        tree.setProperty ("minRange2", c.min2, nullptr);
        tree.setProperty ("maxRange2", c.max2, nullptr);
        // Resetting first makes every case start from 0..127, so one row's result cannot shape the
        // next.
        midiOut.setResetRange1();
        midiOut.setResetRange2();
        midiOut.loadState (tree);

        EXPECT_EQ (midiOut.minRange1, c.expectedMin1) << c.min1;
        EXPECT_EQ (midiOut.maxRange1, c.expectedMax1) << c.max1;
        EXPECT_EQ (midiOut.minRange2, c.expectedMin2) << c.min2;
        EXPECT_EQ (midiOut.maxRange2, c.expectedMax2) << c.max2;
        EXPECT_LE (midiOut.minRange1, midiOut.maxRange1);
        EXPECT_LE (midiOut.minRange2, midiOut.maxRange2);

        for (const auto gate : { 0.0f, 0.5f, 1.0f })
        {
            // Checks that a range built from extreme input still yields values inside its own
            // bounds across the whole gate span.
            const auto value = KWMidiOut::valueForGate (midiOut.minRange1, midiOut.maxRange1, gate);
            EXPECT_TRUE (midiOut.minRange1 <= value && value <= midiOut.maxRange1);
        }
    }
}

TEST_F (MidiOutTest, ResetRangeAnnouncesBothEndsEvenWhenUnchanged)
{
    // Both ends are announced even though 0..127 is already the default.
    midiOut.setResetRange1();
    EXPECT_EQ (recorder.log, (Log { "min1 0", "max1 127" }));

    midiOut.setMinRange2 (30);
    midiOut.setMaxRange2 (40);
    recorder.log.clear();
    midiOut.setResetRange2();
    EXPECT_EQ (midiOut.minRange2, 0);
    EXPECT_EQ (midiOut.maxRange2, 127);
    EXPECT_EQ (recorder.log, (Log { "min2 0", "max2 127" }));
}

TEST_F (MidiOutTest, SavesTenKeysInOrderAndLoadsThemThroughTheSetters)
{
    midiOut.setOutActive1 (true);
    midiOut.setMidiChannelOut2 (9);
    midiOut.setCCOut1 (20);
    midiOut.setCCOut2 (21);
    midiOut.setMinRange1 (5);
    midiOut.setMaxRange1 (120);
    midiOut.setMinRange2 (7);
    midiOut.setMaxRange2 (90);

    juce::ValueTree tree ("gateNonAutoParent");
    tree.setProperty ("inputMono", false, nullptr);
    // The tree already holds inputMono, so the ten keys must follow it at indices 1 to 10. This
    // shows saveState adds properties after the existing ones.
    midiOut.saveState (tree);

    const char* keys[] { "midiOutActive1", "midiOutActive2", "midiOutChannel1", "midiOutChannel2", "ccOut1",
                         "ccOut2", "minRange1", "maxRange1", "minRange2", "maxRange2" };
    ASSERT_EQ (tree.getNumProperties(), 11);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (tree.getPropertyName (i + 1).toString(), keys[i]);

    // Types are kept: bools stay bools and channels or ranges stay ints, not strings or doubles.
    EXPECT_TRUE (tree["midiOutActive1"].isBool());
    EXPECT_TRUE (tree["midiOutChannel2"].isInt());
    EXPECT_TRUE (tree["maxRange2"].isInt());
    EXPECT_EQ ((int) tree["midiOutChannel2"], 9);
    EXPECT_EQ ((int) tree["ccOut2"], 21);
    EXPECT_EQ ((int) tree["maxRange1"], 120);

    KWProcessor other;
    auto& restored = other.manager.midiOut;
    MidiOutRecorder otherRecorder;
    restored.addListener (&otherRecorder);
    // Loading goes through the setters, so only values that differ from the fresh defaults are
    // announced. active2 stays false and channel1 stays 0, so neither appears in the log.
    restored.loadState (tree);
    restored.removeListener (&otherRecorder);

    EXPECT_TRUE (restored.outActive1);
    EXPECT_FALSE (restored.outActive2);
    EXPECT_EQ (restored.midiChannelOut1, 0);
    EXPECT_EQ (restored.midiChannelOut2, 9);
    EXPECT_EQ (restored.ccOut1, 20);
    EXPECT_EQ (restored.ccOut2, 21);
    EXPECT_EQ (restored.minRange1, 5);
    EXPECT_EQ (restored.maxRange1, 120);
    EXPECT_EQ (restored.minRange2, 7);
    EXPECT_EQ (restored.maxRange2, 90);
    EXPECT_EQ (otherRecorder.log, (Log { "active1 1", "channel2 9", "cc1 20", "cc2 21",
                                         "min1 5", "max1 120", "min2 7", "max2 90" }));

    // Missing keys read as false or 0.
    recorder.log.clear();
    // Every missing key reads as false or 0 and is passed to the setters. Values that were already
    // 0 (active2, channel1) stay silent, while every other value is announced, including max1
    // falling to 0.
    midiOut.loadState (juce::ValueTree ("gateNonAutoParent"));
    EXPECT_FALSE (midiOut.outActive1);
    EXPECT_EQ (midiOut.ccOut1, 0);
    EXPECT_EQ (midiOut.ccOut2, 0);
    EXPECT_EQ (midiOut.minRange1, 0);
    EXPECT_EQ (midiOut.maxRange1, 0);
    EXPECT_EQ (recorder.log, (Log { "active1 0", "channel2 0", "cc1 0", "cc2 0", "min1 0", "max1 0", "min2 0", "max2 0" }));
}

//==============================================================================
TEST_F (MidiOutTest, BothOutputsOffLeaveTheBlockEmpty)
{
    auto block = incomingBlock();
    // The block is cleared even with both outputs off, so the host's incoming events do not pass
    // through.
    midiOut.process (block, 1.0f, 1.0f);
    EXPECT_TRUE (block.isEmpty());
}

TEST_F (MidiOutTest, AnOutputOnAllChannelsSendsSixteenMessagesAtTheBlockStart)
{
    midiOut.setOutActive1 (true);
    auto block = incomingBlock();
    midiOut.process (block, 1.0f, 0.0f);

    Log expected;

    // Channel 0 means all channels. Each gets controller 2 at 127 for gate 1.0, and the status
    // bytes run from B0 to BF.
    for (int ch = 0; ch < 16; ++ch)
        expected.push_back ("B" + juce::String::toHexString (ch).toUpperCase().toStdString() + " 02 7F @0");

    EXPECT_EQ (describe (block), expected);
}

TEST_F (MidiOutTest, TheBlockHoldsExactlyWhatTheToolkitWouldBuild)
{
    // The messages are written into the buffer's storage directly; a toolkit whose buffer
    // layout differs must fail here rather than send garbage.
    midiOut.setOutActive1 (true);
    midiOut.setOutActive2 (true);
    midiOut.setMidiChannelOut2 (9);
    midiOut.setCCOut2 (74);

    auto block = incomingBlock();
    // Output 1 on all sixteen channels: 127 × 0.5 = 63.5, which truncates to 63. Output 2 on
    // channel 9, controller 74: 127 × 0.25 = 31.75, which truncates to 31.
    midiOut.process (block, 0.5f, 0.25f);

    juce::MidiBuffer expected;

    for (int ch = 1; ch <= 16; ++ch)
        expected.addEvent (juce::MidiMessage::controllerEvent (ch, 2, 63), 0);

    expected.addEvent (juce::MidiMessage::controllerEvent (9, 74, 31), 0);

    // Comparing raw storage checks the event headers and padding too, not just the decoded
    // messages.
    ASSERT_EQ (block.data.size(), expected.data.size());
    EXPECT_EQ (std::memcmp (block.data.begin(), expected.data.begin(), (size_t) expected.data.size()), 0);
    EXPECT_EQ (block.getNumEvents(), 17);
}

TEST_F (MidiOutTest, SendsEachOutputOnItsChannelControllerAndRange)
{
    struct Case
    {
        const char* name;
        int channel1, cc1, min1, max1, channel2, cc2, min2, max2;
        float gate1, gate2;
        Log expected;
    };

    // Status bytes are B0 plus channel minus one. Reversed range: 127 + 0.25 × (0 − 127) = 95.25,
    // which gives 95 (0x5F); 100 + 0.5 × (50 − 100) = 75 (0x4B). Controllers are masked to 7 bits:
    // 130 becomes 2 and 255 becomes 127.
    const Case cases[] {
        { "half gate truncates",            5, 2, 0, 127,   6, 3, 0, 127,   0.5f, 0.0f,  { "B4 02 3F @0", "B5 03 00 @0" } },
        { "closed gate sends the minimum", 1, 74, 20, 100, 16, 75, 30, 40,  0.0f, 1.0f,  { "B0 4A 14 @0", "BF 4B 28 @0" } },
        { "a reversed range",     2, 1, 127, 0,   3, 1, 100, 50,   0.25f, 0.5f, { "B1 01 5F @0", "B2 01 4B @0" } },
        { "channel above 16 sends on 16",  40, 1, 0, 127,  17, 1, 0, 127,   1.0f, 1.0f,  { "BF 01 7F @0", "BF 01 7F @0" } },
        { "controller masked to 7 bits",   1, 130, 0, 127, 1, 255, 0, 127,  1.0f, 1.0f,  { "B0 02 7F @0", "B0 7F 7F @0" } },
    };

    midiOut.setOutActive1 (true);
    midiOut.setOutActive2 (true);

    for (const auto& c : cases)
    {
        // The bounds are stored directly so that each case holds exactly the range it names.
        midiOut.setMidiChannelOut1 ((std::uint8_t) c.channel1);
        midiOut.setCCOut1 ((std::uint8_t) c.cc1);
        // Writing the fields directly skips the setters' push and clamp, which is the only way to
        // hold a reversed range such as 127..0.
        midiOut.minRange1 = c.min1;
        midiOut.maxRange1 = c.max1;
        midiOut.setMidiChannelOut2 ((std::uint8_t) c.channel2);
        midiOut.setCCOut2 ((std::uint8_t) c.cc2);
        midiOut.minRange2 = c.min2;
        midiOut.maxRange2 = c.max2;

        auto block = incomingBlock();
        midiOut.process (block, c.gate1, c.gate2);
        EXPECT_EQ (describe (block), c.expected) << c.name;
    }
}

TEST_F (MidiOutTest, GainsThatAreNotNumbersSendTheBottomOfTheScale)
{
    midiOut.setOutActive1 (true);
    midiOut.setOutActive2 (true);
    midiOut.setMidiChannelOut1 (1);
    midiOut.setMidiChannelOut2 (2);

    auto block = incomingBlock();
    // NaN sends the minimum (00) on output 1. Infinity is not below the scale, so output 2 sends
    // its maximum (7F).
    midiOut.process (block, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    EXPECT_EQ (describe (block), (Log { "B0 02 00 @0", "B1 03 7F @0" }));
}

TEST_F (MidiOutTest, ProcessAllocatesNothingWithItsOutputsOff)
{
    juce::MidiBuffer hostBuffer;
    // An empty block with both outputs off must not allocate at all.
    const ScopedAllocationCounter counter;

    for (int block = 0; block < 10; ++block)
        midiOut.process (hostBuffer, 1.0f, 1.0f);

    EXPECT_EQ (counter.getCount(), 0u);
}

TEST_F (MidiOutTest, ProcessAllocatesNothingOnceBothBuffersHaveGrown)
{
    midiOut.setOutActive1 (true);
    midiOut.setOutActive2 (true);

    // Only where counting works does this check that growth is really seen. Without that check,
    // the zero total below would prove nothing.
    if (ScopedAllocationCounter::isAvailable())
    {
        const ScopedAllocationCounter counter;
        juce::MidiBuffer fresh;
        midiOut.process (fresh, 1.0f, 1.0f); // the counter sees a buffer grow
        midiOut.process (fresh, 1.0f, 1.0f);
        ASSERT_GT (counter.getCount(), 0u);
    }

    juce::MidiBuffer hostBuffer; // the wrapper keeps one buffer and clears it every block
    // Refilling a cleared buffer reuses its capacity, like a host wrapper does from one block to
    // the next.
    auto fill = [&hostBuffer]
    {
        hostBuffer.clear();

        for (int i = 0; i < 8; ++i)
            hostBuffer.addEvent (juce::MidiMessage::controllerEvent (1, 7, i), i);
    };

    // After two blocks, every buffer that process writes into has reached the size it needs for 32
    // events.
    for (int block = 0; block < 2; ++block) // the first two blocks grow both buffers
    {
        fill();
        midiOut.process (hostBuffer, 0.5f, 0.5f);
    }

    std::uint64_t allocations = 0;

    for (int block = 0; block < 1000; ++block)
    {
        fill();
        const ScopedAllocationCounter counter;
        // Varying gate 1 changes the values written on each block while the event count stays the
        // same.
        midiOut.process (hostBuffer, (float) (block % 100) / 100.0f, 1.0f);
        allocations += counter.getCount();
        // 16 + 16 messages for two all-channel outputs. The 8 incoming events are gone.
        ASSERT_EQ (hostBuffer.getNumEvents(), 32);
    }

    EXPECT_EQ (allocations, 0u);
}

TEST_F (MidiOutTest, AnnouncementsFromAnotherThreadReadTheValueAtDelivery)
{
    std::thread host ([&]
    {
        // Off the message thread, the field is written at once but the announcement is deferred.
        midiOut.setCCOut1 (10);
        midiOut.setCCOut1 (11);
    });
    host.join();

    EXPECT_EQ (midiOut.ccOut1, 11);
    // Nothing is delivered until the message loop runs.
    EXPECT_TRUE (recorder.log.empty());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder.log.size() == 2; }));
    // Both deferred announcements read the field when they are delivered, so each reports 11 and
    // the 10 is never seen.
    EXPECT_EQ (recorder.log, (Log { "cc1 11", "cc1 11" }));
}
