#pragma once

#include "KWMidiOut.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KWManager;

/** The overlay that sets up the two MIDI outputs: switch, channel, controller and range. */
class KWMidiOutPanel : public juce::Component,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public KWMidiOut::Listener
{
public:
    explicit KWMidiOutPanel (KWManager& manager);
    ~KWMidiOutPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Show the model's output switches; the editor calls them each time the overlay opens. */
    void outActive1Changed (bool) override;
    void outActive2Changed (bool) override;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiOutPanel)
};
