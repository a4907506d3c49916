#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** How a preset's settings reach the host parameters: loading a preset sets each parameter from
    its key, and the model, looking for the preset it holds, asks whether each parameter has
    what loading would set. Model thread. */
namespace KWPresetParameters
{
    /** Sets the parameter key from the preset's value for it, limited to the parameter's range;
        a missing value, or one that is no number, reads as 0. offset is added to the stored
        value (a parameter that counts from 1 where the preset counts from 0). Nothing happens
        for a key the processor has no parameter for. */
    void load (juce::AudioProcessorValueTreeState&, const juce::ValueTree& preset, const juce::String& key, int offset = 0);

    /** Whether the parameter key has the value load would give it (true for a key without a
        parameter). */
    bool holds (juce::AudioProcessorValueTreeState&, const juce::ValueTree& preset, const juce::String& key, int offset = 0);
}
