#pragma once

#include "KWBoxSliderLAF.h"
#include "KWIncDecButtonsLAF.h"
#include "KWValueBoxSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KWSequencer;

/** The sequence-length box: the length (2 to 64) in a value box, with a decrement area over
    its left end and an increment area over its right end. A vertical drag changes the length
    relative to where it started; a click opens the box for typing. It sets the length of its
    sequencer directly; the sequencer's announcement updates everything else. */
class KWSliderBox : public juce::Component
{
public:
    /** Drives the length of that sequencer (the panel passes the first). */
    explicit KWSliderBox (KWSequencer* sequencer);
    ~KWSliderBox() override;

    void resized() override;

    KWBoxSliderLAF boxSliderLaf;
    KWIncDecButtonsLAF incDecLaf;

    /** The length shown; the panel sets it without notification when the length changes elsewhere. */
    std::unique_ptr<KWValueBoxSlider> lengthSlider;

    std::unique_ptr<juce::TextButton> incButton;
    std::unique_ptr<juce::TextButton> decButton;

private:
    void setLength (int length);

    KWSequencer* sequencer;
    int lastLength = 32;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSliderBox)
};
