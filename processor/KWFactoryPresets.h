#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** The factory presets compiled into every deliverable ("GATE_FACTORY_PRESETS.xml").

    Their text never changes while the program runs, so it is parsed once per process and the
    tree is shared, read-only, by every instance. A preset is found by its position among the
    root's children; the element names are never read. */
class KWFactoryPresets
{
public:
    /** How many factory presets there are; indices at or above this select none. */
    static constexpr int numPresets = 40;

    /** The presets of the compiled-in resource, parsed on the first call (from any thread). */
    static const KWFactoryPresets& getInstance();

    /** Parses the given XML text; a text that does not parse gives no presets. */
    explicit KWFactoryPresets (const juce::String& xmlText);

    /** The preset at position index, or an invalid tree when there is none (an index below 0
        or at or above numPresets, or a resource that does not parse). The tree is shared by
        every instance: read it, never change it. */
    juce::ValueTree getPreset (int index) const;

    /** How many presets the parsed text holds. */
    int getNumPresets() const;

private:
    juce::ValueTree presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWFactoryPresets)
};
