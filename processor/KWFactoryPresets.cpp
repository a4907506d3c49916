/*
 * Parses the compiled-in factory preset XML once and hands out presets by their position among the
 * root's children; a build without the binary-data resource parses empty text and so has no
 * presets.
 */
#include "KWFactoryPresets.h"

#if MORVANE_HAS_BINARY_DATA
 #include "BinaryData.h"
#endif

namespace
{
    juce::String compiledInText()
    {
       #if MORVANE_HAS_BINARY_DATA
        int size = 0;

        if (const auto* data = BinaryData::getNamedResource ("GATE_FACTORY_PRESETS_xml", size))
            return juce::String::fromUTF8 (data, size);
       #endif

        return {};
    }
}

const KWFactoryPresets& KWFactoryPresets::getInstance()
{
    // A function-local static is initialised exactly once, even when several threads make the
    // first call together.
    static const KWFactoryPresets instance (compiledInText());
    return instance;
}

KWFactoryPresets::KWFactoryPresets (const juce::String& xmlText)
{
    if (const auto xml = juce::XmlDocument::parse (xmlText))
        presets = juce::ValueTree::fromXml (*xml);
}

juce::ValueTree KWFactoryPresets::getPreset (int index) const
{
    // The bound is numPresets, not the parsed count; getChild still returns an invalid tree for an
    // index the text lacks.
    if (! juce::isPositiveAndBelow (index, numPresets))
        return {};

    return presets.getChild (index);
}

int KWFactoryPresets::getNumPresets() const
{
    return presets.getNumChildren();
}
