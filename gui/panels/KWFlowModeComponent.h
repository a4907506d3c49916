#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The flow-mode switch of the control panel, between its sine (flow) and pulse buttons. */
class KWFlowModeComponent : public juce::Component
{
public:
    KWFlowModeComponent();
    ~KWFlowModeComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** On means flow mode active; carries the "flowModeAtt" parameter. */
    juce::DrawableButton switchButton { "switchButton", juce::DrawableButton::ImageFitted };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWFlowModeComponent)
};
