#include "KWLockAndResetStepsButtons.h"

#include "KWLookAndFeel.h"

KWLockAndResetStepsButtons::KWLockAndResetStepsButtons()
{
    lockStepsButton = std::make_unique<juce::DrawableButton> ("lockStepsButton", juce::DrawableButton::ImageFitted);
    lockStepsButton->setComponentID ("Lock Steps");
    lockStepsButton->setClickingTogglesState (true);
    addAndMakeVisible (*lockStepsButton);
}

KWLockAndResetStepsButtons::~KWLockAndResetStepsButtons() = default;

void KWLockAndResetStepsButtons::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), false, false);
}

void KWLockAndResetStepsButtons::resized()
{
    lockStepsButton->setBounds (getLocalBounds().removeFromLeft (getWidth() / 2));
}
