#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KWProcessor;

/** The plug-in window. For now it only shows the panel background at the stored size;
    the panels are built into it as they arrive. */
class KWEditor : public juce::AudioProcessorEditor
{
public:
    explicit KWEditor (KWProcessor&);
    ~KWEditor() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWEditor)
};
