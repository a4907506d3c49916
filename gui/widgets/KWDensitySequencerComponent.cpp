#include "KWDensitySequencerComponent.h"

#include "KWManager.h"
#include "KWStepLayout.h"
#include "KWVolume.h"

KWDensitySequencerComponent::KWDensitySequencerComponent (KWManager* managerToUse, KWSequencer* sequencerToShow, bool isSecond)
    : manager (managerToUse),
      sequencer (sequencerToShow),
      numSteps (sequencerToShow->sequencerLength.load()),
      second (isSecond),
      steps (&sequencerToShow->steps),
      densitySteps (&sequencerToShow->densitySteps)
{
    for (size_t i = 0; i < densitySteps->size(); ++i)
    {
        auto& step = *(*densitySteps)[i];
        step.index = (int) i;
        addAndMakeVisible (step);

        // Nested events too: the lane hears the drags on the step's slider and its label.
        step.addMouseListener (this, true);
    }

    sequencer->addListener (this);
}

KWDensitySequencerComponent::~KWDensitySequencerComponent()
{
    sequencer->removeListener (this);

    for (auto& step : *densitySteps)
        step->removeMouseListener (this);
}

//==============================================================================
void KWDensitySequencerComponent::resized()
{
    const float stepWidth = (float) getWidth() / (float) juce::jmax (1, numSteps);
    float x = 0.0f;

    for (auto& step : *densitySteps)
    {
        step->setBounds (stepColumn (x, stepWidth, getHeight()));
        x += stepWidth;
    }
}

void KWDensitySequencerComponent::updateSplits()
{
    for (size_t i = 0; i < steps->size(); ++i)
        (*steps)[i]->setDensity ((*densitySteps)[i]->getDensity());
}

//==============================================================================
void KWDensitySequencerComponent::mouseDown (const juce::MouseEvent&)
{
    // A click is the step's own business (it cycles on mouse up); only drags are the lane's.
}

void KWDensitySequencerComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = e.getEventRelativeTo (this).position.x;

    if (x < 0.0f || x > (float) getWidth())
        return;

    // Only the steps of the sequence: the step just past its end starts exactly at the right
    // edge, where the mouse may still be.
    for (int i = 0; i < juce::jmin (numSteps, (int) densitySteps->size()); ++i)
    {
        auto& step = *(*densitySteps)[(size_t) i];
        const auto bounds = step.getBounds();

        if (x < (float) bounds.getX() || x > (float) bounds.getRight())
            continue;

        if (! step.disabled.load() && step.cycleArmed)
        {
            step.cycleDensity();
            step.cycleArmed = false;
            updateSplits();
        }

        mirror (step);
    }
}

void KWDensitySequencerComponent::mouseUp (const juce::MouseEvent&)
{
    for (auto& step : *densitySteps)
        step->cycleArmed = true;

    updateSplits();
}

void KWDensitySequencerComponent::mirror (const DensitySliderStep& edited)
{
    auto* first = manager->firstSequencer;

    if (! first->linkSequenceActive.load() || ! manager->volume->stereoMode.load())
        return;

    auto* other = second ? manager->firstSequencer : manager->secondSequencer;
    const auto i = (size_t) edited.index;
    auto& otherGateStep = *other->steps[i];

    if (otherGateStep.locked.load())
        return;

    const int density = edited.getDensity();
    other->densitySteps[i]->setDensity (density);
    otherGateStep.setDensity (density);
}

//==============================================================================
void KWDensitySequencerComponent::sequencerLengthChanged (int length)
{
    numSteps = length;

    for (auto& step : *densitySteps)
    {
        const juce::MessageManagerLock lock;
        step->setVisible (step->index <= length);
    }

    updateSplits();
    resized();
}

void KWDensitySequencerComponent::densityReset()
{
    for (auto& step : *densitySteps)
    {
        const juce::MessageManagerLock lock;
        step->slider->setValue (1.0, juce::dontSendNotification);
    }

    updateSplits();
}
