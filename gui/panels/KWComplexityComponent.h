#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The three complexity buttons of the control panel (subtle, normal, complex), one of them
    lit, and the hidden slider that carries the "complexModeAtt" parameter. */
class KWComplexityComponent : public juce::Component
{
public:
    KWComplexityComponent();
    ~KWComplexityComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Index = KWComplexity: subtle, normal, complex. */
    std::array<std::unique_ptr<juce::DrawableButton>, 3> buttons;

    /** Never shown; carries the "complexModeAtt" parameter. Every change of its value lights
        the matching button, without notification, and then calls onComplexityChanged. */
    juce::Slider complexitySlider;

    /** Called with the slider's new complexity (0 to 2) after the button is lit. */
    std::function<void (int)> onComplexityChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWComplexityComponent)
};
