#pragma once

#include "KWByPassComponent.h"
#include "KWComplexityComponent.h"
#include "KWControlButtonLAF.h"
#include "KWDiceButtonLAF.h"
#include "KWFlowModeComponent.h"
#include "KWInfinityComponent.h"
#include "KWManager.h"
#include "KWSequencer.h"
#include "KWVolume.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The panel under the header: the dice and its reset, the play direction, flow mode,
    complexity, the bypass switch with its momentary across button, and the infinity section
    (automatic renewal and its counter).

    The controls show the first sequence and write to both. Every control that MIDI learn can
    drive is a direct child carrying its function's name as component ID, itself or through an
    invisible placeholder laid over it that shows only in learn mode. */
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

    void midiLearnActiveChanged (bool active) override;
    void motionChanged (KWMotion) override;
    void flowModeActiveChanged (bool) override;
    void complexityChanged (KWComplexity) override;
    void infinityActiveChanged (bool) override;
    void infinityStepperCountChanged (int) override;
    void disintegrationStepperChanged (int) override;
    void disintegrationActiveChanged (bool) override;
    void growActiveChanged (KWDisintegrationMode) override;
    void byPassActiveChanged (bool) override;

private:
    KWManager& manager;
    KWSequencer* firstSequencer;
    KWSequencer* secondSequencer;
    KWVolume* volume;
    KWControlButtonLAF controlButtonLAF;
    KWDiceButtonLAF diceButtonLAF;

public:
    std::unique_ptr<juce::TextButton> diceButton;
    std::unique_ptr<juce::DrawableButton> resetDiceButton;
    std::unique_ptr<juce::DrawableButton> forwardButton;
    std::unique_ptr<juce::DrawableButton> backwardsButton;
    std::unique_ptr<juce::DrawableButton> pingPongButton;
    /** Covers the three direction buttons in learn mode. */
    juce::Component motionPlaceholder;

    /** Never a child; carries the "motionAtt" parameter. */
    juce::Slider motionSlider;

    KWFlowModeComponent flowModeComponent;
    KWComplexityComponent complexityComponent;
    KWByPassComponent byPassComponent;
    juce::Component byPassTogglePlaceholder;
    juce::Component byPassAcrossPlaceholder;
    KWInfinityComponent infinityComponent;
    juce::Component infinityTogglePlaceholder;
    juce::Component infinityCounterPlaceholder;

private:
    /** The direction button for a motion: 0 forward, 1 backward, anything else ping-pong. */
    juce::Button& directionButton (int motion);

    /** Brings the model to the attached parameter's value through the parameter bridge, as
        that parameter's change: a control that follows the parameter (automation, a restore)
        changes nothing of the user's, and a click that leaves the parameter where it was still
        brings back a model that MIDI learn had moved. */
    void applyParameter (const juce::String& parameterID);

    juce::DropShadow shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWControlPanel)
};
