#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

/** The built bundle, Morvane_64.vst3, as a host finds it on disk. */
juce::File morvaneBundle();

/** The shared library inside the bundle. */
juce::File morvaneLibrary();

/** Loads a fresh instance of the built VST3 plug-in through JUCE's VST3 hosting before each
    test, as a DAW does when the user puts the plug-in on a track.

    A new case only needs TEST_F (HostedMorvane, Something) and uses `plugin` (already
    created at 44.1 kHz with 512-sample blocks, not yet prepared) and `description`.
    createAnotherInstance() gives a second instance, e.g. to restore a state into.
*/
class HostedMorvane : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<juce::AudioPluginInstance> createAnotherInstance();

    /** Runs prepareToPlay and then `numBlocks` blocks of a stereo sine through the plug-in,
        with `midiIn` in the first block; returns the MIDI the plug-in produced in the last
        block, whose audio is left in `audio`. */
    juce::MidiBuffer process (int numBlocks, int blockSize, const juce::MidiBuffer& midiIn = {});

    /** The input signal process() feeds in: a 440 Hz sine at half scale, the same on every channel. */
    static float inputSample (int64_t sampleIndex);

    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> audio;
};
