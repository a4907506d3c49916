// Host automation reaches the sound with no editor open: the host hands each change to the
// plug-in inside its process call, on the audio thread, and the next blocks follow it.

#include "HostedMorvane.h"
#include "../TestMessageLoop.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr int dryWetIndex = 0;
constexpr int quantizationIndex = 6;

/** A running transport at 120 BPM whose position the audio thread moves. */
struct Transport : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeInSamples (position.load());
        return info;
    }

    std::atomic<juce::int64> position { 0 };
};

/** The hosted state with the processor's own state tree edited; the host's wrapping and the
    wrapper's private data after the processor's chunk stay as they were. */
juce::MemoryBlock editProcessorState (const juce::MemoryBlock& hostState,
                                      const std::function<void (juce::XmlElement&)>& edit)
{
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* element = host != nullptr ? host->getChildByName ("IComponent") : nullptr;

    if (element == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (element->getAllSubText());
    auto processor = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());

    if (processor == nullptr)
        return {};

    edit (*processor);

    const auto* bytes = static_cast<const char*> (component.getData());
    const auto ownChunkSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    juce::MemoryBlock newComponent;
    juce::AudioProcessor::copyXmlToBinary (*processor, newComponent);
    newComponent.append (bytes + ownChunkSize, component.getSize() - ownChunkSize);

    element->deleteAllTextElements();
    element->addTextElement (newComponent.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

void setParameterInState (juce::XmlElement& state, const juce::String& id, double value)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", value);
}

/** Lengths of the stretches where the output is open (above a quarter of full scale) that
    begin and end inside [from, to). */
std::vector<int> openStretches (const std::vector<float>& output, size_t from, size_t to)
{
    std::vector<int> lengths;
    bool open = output[from] > 0.25f;
    size_t start = from;

    for (auto i = from + 1; i < to; ++i)
    {
        const bool nowOpen = output[i] > 0.25f;

        if (nowOpen == open)
            continue;

        if (open && start != from)
            lengths.push_back ((int) (i - start));

        open = nowOpen;
        start = i;
    }

    return lengths;
}
} // namespace

/** The plug-in playing a pattern of every other step at full level with the fastest gate,
    fed a constant 0.5 on both channels while the transport runs. */
class HostedAutomation : public HostedMorvane
{
protected:
    void SetUp() override
    {
        HostedMorvane::SetUp();

        if (HasFatalFailure())
            return;

        juce::MemoryBlock initial;
        plugin->getStateInformation (initial);

        const auto state = editProcessorState (initial, [] (juce::XmlElement& processor)
        {
            if (auto* pattern = processor.getChildByName ("gateNonAutoParent"))
            {
                for (int q = 0; q < 2; ++q)
                {
                    for (int s = 0; s < 64; ++s)
                    {
                        const auto suffix = juce::String (s) + "Index" + juce::String (q);
                        pattern->setAttribute ("SequencerSlidersTag" + suffix, s % 2 == 0 ? 1.0 : 0.0);
                        pattern->setAttribute ("SequencerLockSlidersTag" + suffix, 0);
                        pattern->setAttribute ("SequencerDensityTag" + suffix, 1);
                    }
                }

                pattern->setAttribute ("loopStartTag", 0);
                pattern->setAttribute ("loopEndTag", 31);
            }

            setParameterInState (processor, "dryWetAtt", 1.0);
            setParameterInState (processor, "smoothAtt", 0.0);
            setParameterInState (processor, "shuffleAtt", 0.0);
            setParameterInState (processor, "motionAtt", 0);
            setParameterInState (processor, "qunatizationAtt", 8);
            setParameterInState (processor, "byPassAtt", 1);
        });

        ASSERT_GT (state.getSize(), 0u);
        plugin->setStateInformation (state.getData(), (int) state.getSize());

        plugin->setPlayHead (&transport);
        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->setPlayHead (nullptr);

        HostedMorvane::TearDown();
    }

    /** Plays numBlocks blocks on an audio thread of its own while this (message) thread runs
        its loop; automate runs on the audio thread before each block, as a host writes its
        automation into the block's parameter changes. Returns the first channel's output. */
    std::vector<float> play (int numBlocks, const std::function<void (int block)>& automate)
    {
        std::vector<float> output;
        output.reserve ((size_t) (numBlocks * blockSize));
        std::atomic<bool> done { false };

        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int block = 0; block < numBlocks; ++block)
            {
                automate (block);
                transport.position = (juce::int64) block * blockSize;

                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, blockSize);

                midi.clear();
                plugin->processBlock (buffer, midi);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }

            done = true;
        });

        testing_support::runMessageLoopUntil ([&] { return done.load(); }, 60000);
        audioThread.join();
        return output;
    }

    void setParameter (int index, float normalisedValue)
    {
        plugin->getParameters()[index]->setValue (normalisedValue);
    }

    Transport transport;
};

TEST_F (HostedAutomation, DryWetAutomatedToZeroPassesTheInputUnchanged)
{
    constexpr int changeBlock = 40;
    const auto output = play (80, [this] (int block)
    {
        if (block == changeBlock)
            setParameter (dryWetIndex, 0.0f);
    });

    // Fully wet before: the closed steps are silent.
    const auto before = output.begin() + changeBlock * blockSize;
    EXPECT_NE (std::find (output.begin(), before, 0.0f), before);

    // The block that brings the change fades over; every block after it is the input itself.
    for (auto i = (size_t) (changeBlock + 1) * blockSize; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.5f) << "sample " << i;
}

TEST_F (HostedAutomation, NoteValueAutomationChangesTheGatePeriod)
{
    constexpr int changeBlock = 150;
    const auto output = play (400, [this] (int block)
    {
        // From a sixteenth to an eighth: "Quantization" 8 to 6 on its 1 to 12 range.
        if (block == changeBlock)
            setParameter (quantizationIndex, 5.0f / 11.0f);
    });

    const auto change = (size_t) changeBlock * blockSize;
    const auto sixteenth = 0.25 * 0.25 * 4.0 * 60.0 / 120.0 * sampleRate;

    // Every other step is open: each open stretch lasts one step. Where the change lands in
    // the middle of a step, the gate takes up the new step grid at once; stretches are counted
    // from one new step after it.
    const auto before = openStretches (output, 0, change);
    const auto after = openStretches (output, change + (size_t) (2.0 * sixteenth), output.size());
    ASSERT_GE (before.size(), 4u);
    ASSERT_GE (after.size(), 3u);

    for (auto length : before)
        EXPECT_NEAR (length, sixteenth, 20.0);

    for (auto length : after)
        EXPECT_NEAR (length, 2.0 * sixteenth, 20.0);
}
