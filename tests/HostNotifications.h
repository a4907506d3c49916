#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Counts what a processor tells its host: changes to its own state (as the VST3 wrapper passes
    them on to the host's "modified" flag), and parameter changes and gestures (which the wrapper
    passes on as the user's edits, except inside a host's state call). */
struct HostNotifications : juce::AudioProcessorListener
{
    explicit HostNotifications (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> count { 0 }, parameterChanges { 0 }, gestures { 0 };
};
