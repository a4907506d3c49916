#pragma once

#include "KWInfinitySliderLAF.h"
#include "KWValueBoxSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The density controls beside the step grids, in one box: a button that randomises the
    densities, the density counter (0 up to the sequence length) and a button that resets
    every density. The sequencer panel listens to the three children and calls the model. */
class KWDensityControlComponent : public juce::Component
{
public:
    KWDensityControlComponent();
    ~KWDensityControlComponent() override;

    /** Limits the counter to 0 … maximum; a value above it drops to it without notification. */
    void setMaximum (int maximum);

    /** Sets the counter's range again to 0 … the maximum given last (32 until then). A
        parameter attachment widens the range to the parameter's when it attaches, so whoever
        attaches one calls this right after. */
    void reapplyRange();

    void paint (juce::Graphics&) override;
    void resized() override;

    KWInfinitySliderLAF densityLaf;

    /** Resets every density to 1. */
    std::unique_ptr<juce::DrawableButton> resetButton;

    /** New random densities. Component ID "Density_Random". */
    std::unique_ptr<juce::DrawableButton> randomDensityButton;

    /** The density amount; carries the "densityCounterAtt" parameter. Component ID "Density_Counter". */
    std::unique_ptr<KWValueBoxSlider> densitySlider;

private:
    int maximum = 32;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDensityControlComponent)
};
