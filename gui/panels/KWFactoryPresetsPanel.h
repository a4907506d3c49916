#pragma once

#include "KWManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The overlay with the 40 factory presets on two pages. */
class KWFactoryPresetsPanel : public juce::Component,
                              public KWManager::Listener
{
public:
    explicit KWFactoryPresetsPanel (KWManager& manager);
    ~KWFactoryPresetsPanel() override;

    /** Shows the factory preset and page that the state tree records; called by the editor
        each time the overlay opens. */
    void refreshFromState();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWFactoryPresetsPanel)
};
