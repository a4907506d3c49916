#include "HostedMorvane.h"

namespace
{
/*  A hosted VST3's state is the host's XML around base64 copies of the plug-in's component
    and controller states; the component state is the processor's own chunk followed by the
    wrapper's private data (the bypass among it). */

constexpr int numProcessorParameters = 14;

std::unique_ptr<juce::XmlElement> hostXml (const juce::MemoryBlock& hostState)
{
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock componentState (const juce::XmlElement& host)
{
    juce::MemoryBlock component;

    if (auto* element = host.getChildByName ("IComponent"))
        component.fromBase64Encoding (element->getAllSubText());

    return component;
}

/** The processor's own state tree, as XML, inside a hosted state. */
std::unique_ptr<juce::XmlElement> processorState (const juce::MemoryBlock& hostState)
{
    auto host = hostXml (hostState);

    if (host == nullptr)
        return {};

    const auto component = componentState (*host);
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

/** The size of the processor's own chunk at the start of a component state. */
size_t ownChunkSize (const juce::MemoryBlock& component)
{
    return 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
}

/** The hosted state with the component state replaced. */
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto host = hostXml (hostState);
    auto* element = host->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

/** The hosted state with the processor's chunk replaced and the wrapper's data kept. */
juce::MemoryBlock withProcessorState (const juce::MemoryBlock& hostState, const juce::XmlElement& processor)
{
    const auto component = componentState (*hostXml (hostState));
    const auto ownSize = ownChunkSize (component);

    juce::MemoryBlock newComponent;
    juce::AudioProcessor::copyXmlToBinary (processor, newComponent);
    newComponent.append (static_cast<const char*> (component.getData()) + ownSize, component.getSize() - ownSize);
    return withComponentState (hostState, newComponent);
}

juce::String stepKey (const char* prefix, int step, int sequencer)
{
    return juce::String (prefix) + juce::String (step) + "Index" + juce::String (sequencer);
}
} // namespace

TEST_F (HostedMorvane, RestoresEveryParameterAndBothPatternsIntoAFreshInstance)
{
    // A pattern travels only in the state: give every step of both sequences its own level,
    // lock and density, and restore that into the plug-in.
    juce::MemoryBlock initial;
    plugin->getStateInformation (initial);
    auto state = processorState (initial);
    ASSERT_NE (state, nullptr);

    auto* pattern = state->getChildByName ("gateNonAutoParent");
    ASSERT_NE (pattern, nullptr);

    for (int q = 0; q < 2; ++q)
    {
        for (int s = 0; s < 64; ++s)
        {
            pattern->setAttribute (stepKey ("SequencerSlidersTag", s, q), 0.25 * ((s + 3 * q) % 5));
            pattern->setAttribute (stepKey ("SequencerLockSlidersTag", s, q), (s + q) % 3 == 0 ? 1 : 0);
            pattern->setAttribute (stepKey ("SequencerDensityTag", s, q), 1 + (s + 2 * q) % 4);
        }
    }

    const auto withPattern = withProcessorState (initial, *state);
    plugin->setStateInformation (withPattern.getData(), (int) withPattern.getSize());

    // Every parameter away from its default, on a value its kind can hold exactly.
    std::vector<float> values;
    const auto& parameters = plugin->getParameters();
    ASSERT_GT (parameters.size(), numProcessorParameters);

    for (int i = 0; i < numProcessorParameters; ++i)
    {
        auto* parameter = parameters[i];
        const auto value = i < 3 ? 0.25f : (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        parameter->setValueNotifyingHost (value);
        values.push_back (value);
    }

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto fresh = createAnotherInstance();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < numProcessorParameters; ++i)
        EXPECT_EQ (fresh->getParameters()[i]->getValue(), values[(size_t) i])
            << fresh->getParameters()[i]->getName (64);

    // The fresh instance writes its sequences from its own model when it saves, so the keys
    // come back only if both patterns were really restored.
    juce::MemoryBlock resaved;
    fresh->getStateInformation (resaved);
    auto restored = processorState (resaved);
    ASSERT_NE (restored, nullptr);
    auto* restoredPattern = restored->getChildByName ("gateNonAutoParent");
    ASSERT_NE (restoredPattern, nullptr);

    for (int q = 0; q < 2; ++q)
    {
        for (int s = 0; s < 64; ++s)
        {
            for (auto* prefix : { "SequencerSlidersTag", "SequencerLockSlidersTag", "SequencerDensityTag" })
            {
                const auto key = stepKey (prefix, s, q);
                EXPECT_EQ (restoredPattern->getDoubleAttribute (key, -1.0), pattern->getDoubleAttribute (key))
                    << key;
            }
        }
    }
}

TEST_F (HostedMorvane, SurvivesDamagedAndTruncatedWrapperTrailers)
{
    // The wrapper ends the component state with its own data: an 8-byte zero, the private data,
    // its 8-byte size and the mark "JUCEPrivateData". A damaged project can hold anything there;
    // the wrapper must neither read outside the state nor lose the processor's own chunk.
    plugin->getParameters()[0]->setValueNotifyingHost (0.25f);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto component = componentState (*hostXml (saved));
    const auto ownSize = ownChunkSize (component);
    const juce::String mark ("JUCEPrivateData");
    const auto markSize = (size_t) mark.length();
    ASSERT_GT (component.getSize(), ownSize + 16 + markSize);
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + component.getSize() - markSize, (int) markSize), mark);

    auto withSize = [&] (juce::MemoryBlock block, juce::uint64 size)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
        block.copyFrom (&littleEndian, block.getSize() - markSize - 8, 8);
        return block;
    };

    auto trailerOnly = [&] (juce::uint64 size)
    {
        juce::MemoryBlock block (8);
        block.append (mark.toRawUTF8(), markSize);
        return withSize (block, size);
    };

    juce::MemoryBlock lastMarkByteDamaged (component);
    static_cast<char*> (lastMarkByteDamaged.getData())[component.getSize() - 1] = (char) 0xf0;

    juce::MemoryBlock ownChunkCut (component.getData(), ownSize / 2);
    ownChunkCut.append (static_cast<const char*> (component.getData()) + ownSize, component.getSize() - ownSize);

    const auto available = (juce::uint64) (component.getSize() - 16 - markSize);

    auto withPrivateData = [&] (std::initializer_list<juce::uint8> bytes)
    {
        juce::MemoryBlock block (component.getData(), ownSize);
        block.append ("\0\0\0\0\0\0\0\0", 8);
        block.append (mark.toRawUTF8(), markSize + 1);
        const std::vector<juce::uint8> rest (bytes);
        block.append (rest.data(), rest.size());
        const auto size = juce::ByteOrder::swapIfBigEndian ((juce::uint64) (markSize + 1 + rest.size()));
        block.append (&size, 8);
        block.append (mark.toRawUTF8(), markSize);
        return block;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock component;
        bool keepsOwnChunk;
    };

    const Case cases[] {
        { "size one beyond the state",        withSize (component, available + 1), true },
        { "size of the whole state",          withSize (component, (juce::uint64) component.getSize()), true },
        { "size of 2^32",                     withSize (component, 1ull << 32), true },
        { "size that wraps the arithmetic",   withSize (component, ~0ull - 10), true },
        { "size of all ones",                 withSize (component, ~0ull), true },
        { "size that just fits",              withSize (component, available), false },
        { "size of zero",                     withSize (component, 0), true },
        { "mark with a UTF-8 lead byte",      lastMarkByteDamaged, true },
        { "own chunk cut in half",            ownChunkCut, false },
        { "trailer alone, size zero",         trailerOnly (0), false },
        { "trailer alone, size one",          trailerOnly (1), false },
        { "trailer alone, size 1000",         trailerOnly (1000), false },
        { "mark alone",                       juce::MemoryBlock (mark.toRawUTF8(), markSize), false },
        { "private data with 2^31 properties", withPrivateData ({ 0x04, 0xff, 0xff, 0xff, 0x7f }), true },
        { "private data with 2^31 children",   withPrivateData ({ 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }), true },
        { "state cut inside the trailer",     juce::MemoryBlock (component.getData(), component.getSize() - 3), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto other = createAnotherInstance();
        ASSERT_NE (other, nullptr);

        const auto hostState = withComponentState (saved, c.component);
        other->setStateInformation (hostState.getData(), (int) hostState.getSize());

        if (c.keepsOwnChunk)
            EXPECT_EQ (other->getParameters()[0]->getValue(), 0.25f);

        // Still a working plug-in with a state to save.
        std::swap (plugin, other);
        process (2, blockSize);
        std::swap (plugin, other);

        juce::MemoryBlock again;
        other->getStateInformation (again);
        EXPECT_GT (again.getSize(), 0u);
    }
}
