#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The flow-mode switch of the control panel, between its sine (flow: gestures draw levels)
    and pulse (gestures switch steps on and off) buttons. */
class KWFlowModeComponent : public juce::Component
{
public:
    KWFlowModeComponent();
    ~KWFlowModeComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lights the sine button (on) or the pulse button and sets the switch, all without
        notification. */
    void setFlowMode (bool on);

    /** Clicking it switches the flow switch on, with notification. */
    juce::DrawableButton sineButton { "SineButton", juce::DrawableButton::ImageFitted };
    /** Clicking it switches the flow switch off, with notification. */
    juce::DrawableButton squareButton { "squareButton", juce::DrawableButton::ImageFitted };
    /** On means flow mode active; carries the "flowModeAtt" parameter. */
    juce::DrawableButton switchButton { "switchButton", juce::DrawableButton::ImageFitted };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWFlowModeComponent)
};
