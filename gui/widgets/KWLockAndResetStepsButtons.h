#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The lock-editing toggle of the step grids and the button that clears every lock, side by
    side in one box. The sequencer panel listens to both buttons. */
class KWLockAndResetStepsButtons : public juce::Component
{
public:
    KWLockAndResetStepsButtons();
    ~KWLockAndResetStepsButtons() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lock editing on or off; carries the "keyLockAtt" parameter. Component ID "Lock Steps". */
    std::unique_ptr<juce::DrawableButton> lockStepsButton;

    /** Clears every lock. Component ID "Reset Steps". */
    std::unique_ptr<juce::DrawableButton> resetStepsButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWLockAndResetStepsButtons)
};
