#pragma once

#include "KWBottomPresetSelector.h"
#include "KWState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KWManager;

/** The bar at the bottom of the editor with the sixteen quick-preset slots (and, in the
    standalone program, the play and stop button).

    A click on an empty slot stores the current pattern and settings as a new preset on it; a
    click on a filled slot loads its preset. The buttons learn the slots only from
    KWState::Listener::quickPresetChanged. */
class KWQuickPresetsPanel : public juce::Component,
                            public KWState::Listener
{
public:
    explicit KWQuickPresetsPanel (KWManager& manager);
    ~KWQuickPresetsPanel() override;

    /** What a click on the slot does: loads the preset that sits on it, or, when none does
        (whatever the button shows), stores the current settings there as a new preset. */
    void slotClicked (int slot);

    void quickPresetChanged (int quickIndex, int change) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<KWBottomPresetSelector> presetSelector;

    /** Starts and stops the standalone program's own transport; absent in the plug-ins. */
    std::unique_ptr<juce::DrawableButton> playButton;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWQuickPresetsPanel)
};
