#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The sixteen quick-preset buttons of the quick presets bar, in one row, and their look.

    Button i stands for quick slot i. It shows "+" while the slot is empty and the slot number
    ("1" to "16") while a preset sits on it; the button of the current preset is filled green.
    Each button carries the name of its MIDI-learnable function as component ID, so that the
    MIDI mapping overlay finds it. */
class KWBottomPresetSelector : public juce::Component,
                               public juce::LookAndFeel_V4
{
public:
    KWBottomPresetSelector();
    ~KWBottomPresetSelector() override;

    void resized() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    static constexpr int numSlots = 16;

    /** Index = quick slot 0..15. */
    std::array<juce::TextButton, numSlots> presetButtons;

    /** The quick slot of the current preset plus one (1..16); 0 or -1 when there is none. */
    int currentPresetIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWBottomPresetSelector)
};
