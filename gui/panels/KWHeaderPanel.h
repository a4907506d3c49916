#pragma once

#include "KWPlayhead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KWManager;

/** The strip at the top of the editor: logo, tempo, undo and redo, the overlay buttons
    (info, presets, settings), MIDI learn and the collapse button. */
class KWHeaderPanel : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public KWPlayhead::Listener
{
public:
    explicit KWHeaderPanel (KWManager& manager);
    ~KWHeaderPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Invisible click area over the logo; opens the info overlay. */
    std::unique_ptr<juce::TextButton> infoButton;
    /** Opens the presets overlay. */
    std::unique_ptr<juce::DrawableButton> saveButton;
    /** Opens the settings overlay. */
    std::unique_ptr<juce::DrawableButton> settingsButton;
    /** Switches MIDI learn on and off. */
    std::unique_ptr<juce::TextButton> learnButton;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWHeaderPanel)
};
