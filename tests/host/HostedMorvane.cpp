/*
 * Finds the built VST3 bundle from the compiled-in library path, loads it through JUCE's VST3
 * format before each test and releases it afterwards. SetUp requires exactly one description in
 * the bundle and creates the instance from it. process prepares that instance and then feeds it
 * blocks of the sine, with the sample count carried across blocks so the wave runs on without a
 * jump.
 */
#include "HostedMorvane.h"

juce::File morvaneLibrary()
{
    return juce::File (MORVANE_VST3_LIBRARY);
}

juce::File morvaneBundle()
{
    // <bundle>/Contents/<architecture>/<library>
    return morvaneLibrary().getParentDirectory().getParentDirectory().getParentDirectory();
}

void HostedMorvane::SetUp()
{
    const auto bundle = morvaneBundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    ASSERT_EQ (bundle.getFileName(), "Morvane_64.vst3");

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1) << "plug-in descriptions in " << bundle.getFullPathName();
    description = *found.getFirst();

    plugin = createAnotherInstance();
    ASSERT_NE (plugin, nullptr);
}

void HostedMorvane::TearDown()
{
    if (plugin != nullptr)
        plugin->releaseResources();

    plugin.reset();
}

std::unique_ptr<juce::AudioPluginInstance> HostedMorvane::createAnotherInstance()
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

float HostedMorvane::inputSample (int64_t sampleIndex)
{
    // Sample 0 gives 0, and at 44100 Hz one period is about 100.2 samples.
    return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                    * (double) sampleIndex / sampleRate);
}

juce::MidiBuffer HostedMorvane::process (int numBlocks, int samplesPerBlock, const juce::MidiBuffer& midiIn)
{
    const auto numChannels = juce::jmax (plugin->getTotalNumInputChannels(),
                                         plugin->getTotalNumOutputChannels());
    plugin->setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
    plugin->prepareToPlay (sampleRate, samplesPerBlock);

    juce::MidiBuffer midi;
    int64_t sample = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        audio.setSize (numChannels, samplesPerBlock, false, false, true);

        for (int i = 0; i < samplesPerBlock; ++i, ++sample)
        {
            const auto value = inputSample (sample);

            for (int ch = 0; ch < numChannels; ++ch)
                audio.setSample (ch, i, value);
        }

        // One buffer carries MIDI in and the plug-in's MIDI out, so clearing drops the previous
        // block's output and only the last block's MIDI is returned.
        midi.clear();

        if (block == 0)
            midi.addEvents (midiIn, 0, samplesPerBlock, 0);

        plugin->processBlock (audio, midi);
    }

    return midi;
}
