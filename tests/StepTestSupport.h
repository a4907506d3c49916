#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kwtest
{
    /** The text a slider's own value box shows (what the user sees, not what getValue says). */
    inline juce::String shownText (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();

        return {};
    }
}
