#pragma once

#include "KWState.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KWManager;

/** The bar at the bottom of the editor with the sixteen quick-preset slots (and, in the
    standalone program, the play and stop button). */
class KWQuickPresetsPanel : public juce::Component,
                            public KWState::Listener
{
public:
    explicit KWQuickPresetsPanel (KWManager& manager);
    ~KWQuickPresetsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWQuickPresetsPanel)
};
