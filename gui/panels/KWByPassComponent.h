#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bypass switch and the across button of the control panel, which inverts the switch
    while it is held down. */
class KWByPassComponent : public juce::Component
{
public:
    KWByPassComponent();
    ~KWByPassComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** On means the effect is applied; carries the "byPassAtt" parameter. */
    juce::DrawableButton switchButton { "switchButton", juce::DrawableButton::ImageFitted };
    /** Momentary: acts only while held down. */
    juce::DrawableButton acrossButton { "acrossButton", juce::DrawableButton::ImageFitted };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWByPassComponent)
};
