#include "KWPresetParameters.h"

#include "KWStateValues.h"

namespace
{
/** The plain value load gives the parameter. */
double valueFor (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& preset, const juce::String& key, int offset)
{
    const auto range = parameters.getParameterRange (key).getRange();
    return KWStateValues::readNumber (preset[juce::Identifier (key)], (double) range.getStart() - offset,
                                      (double) range.getEnd() - offset, 0.0) + offset;
}
} // namespace

void KWPresetParameters::load (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& preset,
                               const juce::String& key, int offset)
{
    if (parameters.getParameter (key) == nullptr)
        return;

    // Through the parameter's value, so that the change is undoable like any parameter change.
    auto value = parameters.getParameterAsValue (key);
    value = valueFor (parameters, preset, key, offset);
}

bool KWPresetParameters::holds (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& preset,
                                const juce::String& key, int offset)
{
    auto* parameter = parameters.getParameter (key);

    if (parameter == nullptr)
        return true;

    // Compared as the parameter stores it: snapped to its steps and normalised.
    const auto wanted = parameter->convertTo0to1 ((float) valueFor (parameters, preset, key, offset));
    return std::abs (parameter->getValue() - wanted) <= 1.0e-6f;
}
