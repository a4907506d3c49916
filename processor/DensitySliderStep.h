#pragma once

#include "KWComponentUpdate.h"
#include "KWInfinitySliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** The density of one step, 1 to 4, held in a vertical bar slider that a click cycles.

    The slider's value lives in an atomic that is the slider's own value source: every change
    the slider makes (click, drag, wheel, a direct setValue) lands in it at once, and the gate
    engine reads it with getDensity() (or the slider's getValue()) from any thread without a
    lock. Setters called off the message thread change the atomics at once and post the
    component work (slider display, enabling, range brightness). The step is touched as a
    component on the message thread only. */
class DensitySliderStep : public juce::Component
{
public:
    DensitySliderStep();
    ~DensitySliderStep() override;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    //==============================================================================
    /** Sets the density; the slider's range clamps it to 1 … 4. Any thread. */
    void setDensity (int density);

    /** Disables the slider (the matching gate step is locked). Any thread. */
    void setDisabled (bool shouldBeDisabled);

    /** Marks the step inside or outside the loop range, dimming its symbol. Any thread. */
    void setInRange (bool isInRange);

    /** Steps the density 1 → 2 → 3 → 4 → 1, notifying the slider's listeners. Message thread only. */
    void cycleDensity();

    /** The density 1 to 4 as the gate engine reads it. Any thread, lock-free. */
    int getDensity() const noexcept { return (int) densityValue->value.load (std::memory_order_relaxed); }

    /** Posts component work through the processor's message queue instead of the message
        manager. The owning sequencer sets it right after construction. */
    void useMessageQueue (KWMessageQueue* queue) noexcept { update.useMessageQueue (queue); }

    //==============================================================================
    /** Holds the slider's value. A value source of its own, so that writes from any thread
        are plain atomic stores and reads never touch the component. */
    struct DensityValue : public juce::Value::ValueSource
    {
        juce::var getValue() const override { return value.load(); }
        void setValue (const juce::var& newValue) override;

        std::atomic<double> value { 1.0 };
    };

    KWInfinitySliderLAF lookAndFeel;
    std::unique_ptr<juce::Slider> slider;
    bool cycleArmed = true;
    std::atomic<bool> disabled { false };
    std::atomic<bool> inRange { true };
    bool dragged = false;
    int index = 0;

private:
    enum UpdateBits : std::uint32_t
    {
        valueBit   = 1u << 0,
        enableBit  = 1u << 1,
        inRangeBit = 1u << 2
    };

    void applyUpdate (std::uint32_t bits);

    juce::ReferenceCountedObjectPtr<DensityValue> densityValue { new DensityValue() };
    KWComponentUpdate update;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DensitySliderStep)
};
