#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The toggles of the two automatic sub-modes of infinity, disintegrate and grow, side by
    side in one box with a divider between them. The sequencer panel listens to both. */
class KWDisintegrationComponent : public juce::Component
{
public:
    KWDisintegrationComponent();
    ~KWDisintegrationComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Disintegrate on or off. Component ID "Disintegration". */
    std::unique_ptr<juce::DrawableButton> disintegrationButton;

    /** Grow on or off. Component ID "Grow" (its name is the disintegrate button's). */
    std::unique_ptr<juce::DrawableButton> growButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDisintegrationComponent)
};
