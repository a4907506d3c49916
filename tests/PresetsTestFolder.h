#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** A folder of its own under the temporary directory for one test, removed afterwards; not
    created until something writes into it. CTest runs tests as parallel processes, so the
    name must be unique across processes, not only within one. */
struct PresetsTestFolder
{
    PresetsTestFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("MorvanePresetsTest_" + juce::Uuid().toString()))
    {
    }

    ~PresetsTestFolder() { folder.deleteRecursively(); }

    juce::File presetsFile() const { return folder.getChildFile ("Morvane_Presets.xml"); }

    /** The presets file as a tree; invalid when it is missing or does not parse. */
    juce::ValueTree readFile() const
    {
        if (auto xml = juce::parseXML (presetsFile()))
            return juce::ValueTree::fromXml (*xml);

        return {};
    }

    juce::File folder;
};
