#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The three complexity buttons of the control panel (subtle, normal, complex). */
class KWComplexityComponent : public juce::Component
{
public:
    KWComplexityComponent();
    ~KWComplexityComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Never shown; carries the "complexModeAtt" parameter. */
    juce::Slider complexitySlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWComplexityComponent)
};
