#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A decorative sheen drawn over the lower left part of the window. */
class KWGlassReflection : public juce::Component
{
public:
    KWGlassReflection();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWGlassReflection)
};
