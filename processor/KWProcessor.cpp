#include "KWProcessor.h"
#include "KWAudioThread.h"
#include "KWEditor.h"
#include "KWIdentifiers.h"
#include "KWStateChunk.h"

#include <cmath>

namespace
{
const juce::Identifier stateType { "PARAMETERS" };
const juce::Identifier firstOpenState { "firstOpenState" };

// The value tree state's own names for a parameter's child and its properties.
const juce::Identifier parameterChildType { "PARAM" };
const juce::Identifier parameterIdKey { "id" };
const juce::Identifier parameterValueKey { "value" };
} // namespace

KWProcessor::KWProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, stateType, createParameterLayout()),
      manager (this, &playhead, nullptr, nullptr),
      playhead (this)
{
    // First open: a new tree has no "firstOpenState"; a state the host restores later
    // replaces all of this.
    auto& root = valueTreeState.state;

    if (! (bool) root.getProperty (firstOpenState, false))
    {
        manager.state.loadFactoryPreset (11);
        root.setProperty (firstOpenState, 1, nullptr);
        manager.state.saveState();
    }

    undoManager.clearUndoHistory();
}

KWProcessor::~KWProcessor() = default;

const juce::String KWProcessor::getName() const { return "Morvane"; }

void KWProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    playhead.setSampleRate (sampleRate);
    wetBuffer.setSize (getTotalNumOutputChannels(), samplesPerBlock);
}

void KWProcessor::releaseResources() {}

void KWProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Model code reached from here queues its state work to the message thread.
    const KWAudioThread::Scope audioThread;
}

double KWProcessor::getTailLengthSeconds() const { return 0.0; }
bool KWProcessor::acceptsMidi() const { return true; }
bool KWProcessor::producesMidi() const { return true; }
bool KWProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KWProcessor::createEditor() { return new KWEditor (*this); }
bool KWProcessor::hasEditor() const { return true; }

int KWProcessor::getNumPrograms() { return 1; }
int KWProcessor::getCurrentProgram() { return 0; }
void KWProcessor::setCurrentProgram (int) {}
const juce::String KWProcessor::getProgramName (int) { return {}; }
void KWProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorValueTreeState::ParameterLayout KWProcessor::createParameterLayout()
{
    using namespace KWIdentifiers;
    using Float = juce::AudioParameterFloat;
    using Int = juce::AudioParameterInt;
    using Bool = juce::AudioParameterBool;
    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<Float> (dryWetAtt, "DryWet", unitRange, 1.0f),
                std::make_unique<Float> (smoothAtt, "Smoother", unitRange, 0.5f),
                std::make_unique<Float> (shuffleAtt, "Shuffle", unitRange, 0.0f),
                std::make_unique<Bool> (flowModeAtt, "FlowMode", true),
                std::make_unique<Int> (complexModeAtt, "Complexity", 0, 2, 1),
                std::make_unique<Int> (motionAtt, "Motion", 0, 2, 0),
                std::make_unique<Int> (qunatizationAtt, "Quantization", 1, 12, 8),
                std::make_unique<Int> (densityCounterAtt, "densityCounter", 0, 64, 0),
                std::make_unique<Int> (sequencerStepsCounterAtt, "sequencerSteps", 2, 64, 32),
                std::make_unique<Bool> (keyLockAtt, "KeyLock", false),
                std::make_unique<Bool> (byPassAtt, "ByPass", true),
                std::make_unique<Bool> (infinityButtonAtt, "InfinityToggle", false),
                std::make_unique<Bool> (splitActiveButtonAtt, "SplitActiveButton", true),
                std::make_unique<Bool> (linkSequenceActiveAtt, "linkSequenceActiveButton", false));
    return layout;
}

void KWProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    manager.state.saveState();

    // Parameter changes reach the tree on the value tree state's timer; flushing them here
    // keeps a change made just before the save (or in a host without a running message
    // loop) from being lost.
    if (auto xml = valueTreeState.copyState().createXml())
        KWStateChunk::write (*xml, destData);
}

void KWProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = KWStateChunk::read (data, sizeInBytes))
    {
        auto newState = juce::ValueTree::fromXml (*xml);

        if (newState.isValid())
            replaceStateTree (std::move (newState));
    }

    manager.state.loadState (false);
}

void KWProcessor::replaceStateTree (juce::ValueTree newState)
{
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        bool found = false;

        for (auto child : newState)
        {
            if (child.getProperty (parameterIdKey).toString() != ranged->paramID)
                continue;

            found = true;

            // A damaged value ("nan", "inf") would reach the host and every control.
            if (const auto* value = child.getPropertyPointer (parameterValueKey))
                if (! std::isfinite ((double) *value))
                    child.setProperty (parameterValueKey, defaultValue, nullptr);
        }

        if (! found)
        {
            juce::ValueTree child (parameterChildType);
            child.setProperty (parameterIdKey, ranged->paramID, nullptr);
            child.setProperty (parameterValueKey, defaultValue, nullptr);
            newState.appendChild (child, nullptr);
        }
    }

    // Assigning redirects the value tree state, which takes every parameter from its child.
    valueTreeState.state = newState;
}



bool KWProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KWProcessor();
}
