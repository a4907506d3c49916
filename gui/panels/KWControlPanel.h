#pragma once

#include "KWByPassComponent.h"
#include "KWComplexityComponent.h"
#include "KWFlowModeComponent.h"
#include "KWInfinityComponent.h"
#include "KWManager.h"
#include "KWSequencer.h"
#include "KWVolume.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel under the header: dice, play direction, reset, infinity, bypass, complexity and
    flow mode. */
class KWControlPanel : public juce::Component,
                       public KWManager::Listener,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public KWSequencer::Listener,
                       public KWVolume::Listener
{
public:
    explicit KWControlPanel (KWManager& manager);
    ~KWControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    /** Never a child; carries the "motionAtt" parameter. */
    juce::Slider motionSlider;

    KWFlowModeComponent flowModeComponent;
    KWComplexityComponent complexityComponent;
    KWByPassComponent byPassComponent;
    KWInfinityComponent infinityComponent;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWControlPanel)
};
