#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One beat marker: a small grey dot, or for a major beat a larger dark dot with a white
    centre. */
class MarkPoint : public juce::Component
{
public:
    MarkPoint() = default;

    void paint (juce::Graphics&) override;

    /** Drawn as a major beat. */
    bool major = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkPoint)
};
