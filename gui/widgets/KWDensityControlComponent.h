#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The density controls beside the step grids: random densities, the density counter and
    the reset of every density. */
class KWDensityControlComponent : public juce::Component
{
public:
    KWDensityControlComponent();
    ~KWDensityControlComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The density amount; carries the "densityCounterAtt" parameter. */
    std::unique_ptr<juce::Slider> densitySlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDensityControlComponent)
};
