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

/** The hosted state with the processor's chunk replaced and the wrapper's data kept. */
juce::MemoryBlock withProcessorState (const juce::MemoryBlock& hostState, const juce::XmlElement& processor)
{
    auto host = hostXml (hostState);
    const auto component = componentState (*host);
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto ownChunkSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    juce::MemoryBlock newComponent;
    juce::AudioProcessor::copyXmlToBinary (processor, newComponent);
    newComponent.append (bytes + ownChunkSize, component.getSize() - ownChunkSize);

    auto* element = host->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (newComponent.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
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
