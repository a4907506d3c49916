#include "KWProcessor.h"
#include "KWEditor.h"

KWProcessor::KWProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      manager (this, &playhead, &firstSequencer, &secondSequencer),
      playhead (this),
      firstSequencer (&manager, 0),
      secondSequencer (&manager, 1)
{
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

void KWProcessor::getStateInformation (juce::MemoryBlock&) {}
void KWProcessor::setStateInformation (const void*, int) {}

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
