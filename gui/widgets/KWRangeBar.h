#pragma once

#include "KWListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar above the step grids on which the loop range is set: a green segment over a dark
    track covers the steps from the first to the last step of the range, both included.

    Its ends are dragged, the whole segment is moved, a press outside the segment extends it
    to the pressed step, and a double click restores the full range. The bar knows nothing of
    the sequencers: it tells its listeners of every change of the range while the mouse moves,
    and of the end of each gesture separately. It counts steps, not time. */
class KWRangeBar : public juce::Component
{
public:
    KWRangeBar();
    ~KWRangeBar() override;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A gesture ended (mouse up or double click) with this range. */
        virtual void rangeBarDragEnded (int /*minStep*/, int /*maxStep*/) {}

        /** The range or the step count changed. */
        virtual void rangeBarValueChanged (KWRangeBar*, int /*minStep*/, int /*maxStep*/) {}
    };

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Sets both ends, each kept inside the steps; every change notifies, whatever n says. */
    void setRange (int minStep, int maxStep, juce::NotificationType n = juce::sendNotification);

    /** Sets the first step, kept from 0 to stepsCount − 2 whatever the last step is. Only
        sendNotification notifies. */
    void setMin (int step, juce::NotificationType n);

    /** Sets the last step, kept from 0 to stepsCount − 1 whatever the first step is. Only
        sendNotification notifies. */
    void setMax (int step, juce::NotificationType n);

    /** Sets the number of steps across the bar and pulls the range inside them; always ends
        with rangeBarValueChanged, never with rangeBarDragEnded. */
    void setStepsCount (int steps, juce::NotificationType n);

    int getMinStep() const noexcept    { return minStep; }
    int getMaxStep() const noexcept    { return maxStep; }
    int getStepsCount() const noexcept { return stepsCount; }

    /** What a press at x would grab. */
    enum Zone
    {
        leftHandle = 0,
        rightHandle = 1,
        insideRange = 2,
        outsideRange = 3,
        outsideBar = 4
    };

    /** The zone under a horizontal position in the bar's coordinates. */
    Zone getZone (float x) const;

    /** The current gesture, a Zone value; outsideBar when none is under way. */
    int getDragMode() const noexcept { return dragMode; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int stepAt (float x) const;
    void notifyValueChanged();

    int dragMode = outsideBar;
    int stepsCount = 64;
    int minStep = 0;
    int maxStep = 63;
    int dragAnchorStep = 0;
    float stepWidth = 0.0f;
    KWListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWRangeBar)
};
