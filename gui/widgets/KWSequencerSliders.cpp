/*
 * Lays out the step components the sequencer owns and marks the playing step. The timer polls the
 * play head about 24 times a second. A mouse listener on every step routes presses to this grid.
 * mouseDown picks the value a gesture writes, editAt applies it to each step under the mouse, and
 * mouseUp commits the edit to the sequencer.
 */
#include "KWSequencerSliders.h"

#include "KWManager.h"
#include "KWPlayhead.h"
#include "KWSequencer.h"
#include "KWVolume.h"
#include "SliderStep.h"

#include <cmath>

namespace
{
// Marks no playing step; the timer uses it when playback is stopped.
constexpr int noStep = 255;
constexpr int markerPeriodMs = 41;
} // namespace

KWSequencerSliders::KWSequencerSliders (KWManager* managerToUse, bool isSecond)
    : manager (managerToUse),
      steps (&(isSecond ? manager->secondSequencer : manager->firstSequencer)->steps),
      second (isSecond)
{
    setBufferedToImage (true);

    for (size_t i = 0; i < steps->size(); ++i)
    {
        auto& step = *(*steps)[i];
        // The index lets the timer and mirror match a step to its position.
        step.index = (int) i;
        addAndMakeVisible (step);
        // With true, events on the steps and their children reach this grid too. Their positions
        // are relative to the step, so they are converted before use.
        step.addMouseListener (this, true);
    }

    startTimer (markerPeriodMs);
}

KWSequencerSliders::~KWSequencerSliders()
{
    // Stopped before the mouse listeners are removed, so no tick runs during teardown.
    stopTimer();

    for (auto& step : *steps)
        step->removeMouseListener (this);
}

// Clears every marked step, then marks the new one if it is in range. Out-of-range values only
// clear.
void KWSequencerSliders::setCurrentStep (int step)
{
    for (auto& s : *steps)
    {
        if (s->current)
        {
            s->current = false;
            s->repaint();
        }
    }

    if (step >= 0 && step < (int) steps->size() && step != noStep)
    {
        auto& s = *(*steps)[(size_t) step];
        s.current = true;
        s.repaint();
    }
}

void KWSequencerSliders::setFlowModeActive (bool active)
{
    flowModeActive = active;

    for (auto& s : *steps)
        s->drawMode = active;
}

void KWSequencerSliders::timerCallback()
{
    // The play head's fields are atomics written by the audio thread: read, never locked.
    const auto& playhead = *manager->playhead;
    // While stopped, no step's index equals noStep, so any mark left is cleared.
    const int step = playhead.playing.load() ? (int) playhead.currentStep.load() : noStep;

    // Repaint only when the mark moves; a redundant set would repaint the marked step 24 times a second.
    for (auto& s : *steps)
        if (s->current != (s->index == step))
            return setCurrentStep (step);
}

void KWSequencerSliders::resized()
{
    // Steps past numSteps are still laid out, at x beyond the width. Rounding both edges keeps
    // columns gapless: 3 steps over 100 px give 0–33, 33–67, 67–100.
    const auto count = juce::jmax (1, (int) numSteps);
    const float stepWidth = (float) getWidth() / (float) count;
    float x = 0.0f;

    for (auto& s : *steps)
    {
        const int left = juce::roundToInt (x);
        s->setBounds (left, 0, juce::roundToInt (x + stepWidth) - left, getHeight());
        x += stepWidth;
    }
}

// The value to paint comes from the step flagged as pressed. In lock mode it is the opposite of
// that step's lock. Otherwise the step is toggled and its new state is painted. If several steps
// are flagged, the last one wins.
void KWSequencerSliders::mouseDown (const juce::MouseEvent& e)
{
    for (auto& s : *steps)
    {
        if (! s->pressed)
            continue;

        if (lockMode)
        {
            paintValue = ! s->locked.load();
        }
        else
        {
            const bool nowOn = ! s->on.load();
            s->on.store (nowOn);
            paintValue = nowOn;
        }
    }

    // The press position is edited at once, so a click without a drag still counts.
    editAt (e.getEventRelativeTo (this).position);
}

void KWSequencerSliders::mouseDrag (const juce::MouseEvent& e)
{
    editAt (e.getEventRelativeTo (this).position);
}

void KWSequencerSliders::mouseUp (const juce::MouseEvent&)
{
    auto* sequencer = second ? manager->secondSequencer : manager->firstSequencer;
    // One commit per gesture, after all the drag edits.
    sequencer->commitStepEdit();

    // Pressed flags are cleared so that the next mouseDown reads only steps pressed afresh.
    for (auto& s : *steps)
        s->pressed = false;
}

void KWSequencerSliders::editAt (juce::Point<float> position)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (position.x < 0.0f || position.x > width)
        return;

    // Height is clamped, so dragging above or below the grid draws the top or bottom level.
    const float y = juce::jlimit (0.0f, height, position.y);

    for (auto& s : *steps)
    {
        // Both edges count, so a position on the boundary of two steps edits both.
        const auto left = (float) s->getX();
        const auto right = (float) s->getRight();

        if (position.x < left || position.x > right)
            continue;

        // Lock mode takes precedence over flow mode. Locked steps are skipped only in on/off mode.
        if (lockMode)
        {
            s->locked.store (paintValue);
            s->repaint();
        }
        else if (flowModeActive)
        {
            s->setValueFromY ((int) y);
        }
        else if (! s->locked.load())
        {
            s->on.store (paintValue);
            s->setValue (paintValue ? 1.0f : 0.0f);
        }

        mirror (*s);
    }
}

void KWSequencerSliders::mirror (const SliderStep& edited)
{
    // Mirrors only while the first sequencer's link is on and the volume is in stereo mode.
    if (! (manager->firstSequencer->linkSequenceActive.load() && manager->volume->stereoMode.load()))
        return;

    auto* other = second ? manager->firstSequencer : manager->secondSequencer;
    auto& target = *other->steps[(size_t) edited.index];

    // The level is copied unless the other step is locked; the lock flag is copied always.
    if (! target.locked.load())
        target.setValue (edited.getLevel());

    target.setLocked (edited.locked.load());
}
