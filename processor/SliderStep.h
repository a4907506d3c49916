#pragma once

#include "KWComponentUpdate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** One gate step of a sequence: its level, lock, loop-range flag, playing mark and density
    split, drawn as a level bar.

    The values that other threads read or change (level, lock, on, range, split and the wanted
    visibility) are atomics: the gate engine and the pattern generators read them without a
    lock, and a setter called on any thread changes them at once. The component side (repaint,
    visibility) is done on the message thread only: at once when the setter runs there,
    otherwise posted. The step is touched as a component on the message thread only. */
class SliderStep : public juce::Component
{
public:
    SliderStep();
    ~SliderStep() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    /** Sets the gate level (callers pass 0 to 1; stored unchanged). Any thread. */
    void setValue (float level);

    /** Sets the lock flag. Any thread. */
    void setLocked (bool shouldBeLocked);

    /** Marks the step inside or outside the loop range. Any thread. */
    void setInRange (bool isInRange);

    /** Sets the split from a density of 1 to 4; 0 or less keeps it but still repaints. Any thread. */
    void setDensity (int density);

    /** Shows or hides the step. Any thread; the component follows on the message thread. */
    void setStepVisible (bool shouldBeVisible);

    /** In flow mode, sets the level from a height inside the step. Message thread only. */
    void setValueFromY (int y);

    /** The gate level; what the gate engine reads. Any thread. */
    float getLevel() const noexcept { return value.load (std::memory_order_relaxed); }

    /** The visibility the step was last given; the component may still be catching up. */
    bool isStepVisible() const noexcept { return visibleWanted.load(); }

    /** Posts component work through the processor's message queue instead of the message
        manager. The owning sequencer sets it right after construction. */
    void useMessageQueue (KWMessageQueue* queue) noexcept { update.useMessageQueue (queue); }

    //==============================================================================
    std::atomic<float> value { 0.0f };
    juce::Colour barColour { 0xff00ff94 };
    juce::Colour backgroundColour { 0xff1b1c1f };
    bool pressed = false;
    std::atomic<bool> inRange { true };
    std::atomic<bool> locked { false };
    bool current = false;
    bool drawMode = false;
    std::atomic<bool> on { false };
    std::atomic<int> split { 0 };
    int index = 0;

private:
    enum UpdateBits : std::uint32_t
    {
        repaintBit    = 1u << 0,
        visibilityBit = 1u << 1
    };

    void applyUpdate (std::uint32_t bits);

    std::atomic<bool> visibleWanted { true };
    KWComponentUpdate update;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderStep)
};
