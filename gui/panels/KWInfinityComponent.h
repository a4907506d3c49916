#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The infinity toggle and its pass counter in the control panel. */
class KWInfinityComponent : public juce::Component
{
public:
    KWInfinityComponent();
    ~KWInfinityComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Carries the "InfinityButtonAtt" parameter. */
    juce::DrawableButton toggleButton { "infinty Button", juce::DrawableButton::ImageFitted };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWInfinityComponent)
};
