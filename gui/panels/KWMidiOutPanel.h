#pragma once

#include "KWHeaderButtonLAF.h"
#include "KWListItemComboBoxLAF.h"
#include "KWMidiOut.h"
#include "KWMidiSwitchButtonLAF.h"
#include "KWRangeSliderBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KWManager;

/** The overlay that sets up the two MIDI outputs: switch, channel, controller and range.

    Every user change goes straight to KWMidiOut and saves the state; every model change comes
    back through KWMidiOut::Listener and is shown without notification. The value boxes never
    leave 0..127: a bound pushed by the other one stops at the end of the scale. */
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

    void midiChannelOut1Changed (std::uint8_t) override;
    void midiChannelOut2Changed (std::uint8_t) override;
    void ccOut1Changed (std::uint8_t) override;
    void ccOut2Changed (std::uint8_t) override;
    void minRange1Changed (int) override;
    void maxRange1Changed (int) override;
    void minRange2Changed (int) override;
    void maxRange2Changed (int) override;

    KWManager& manager;

    KWListItemComboBoxLAF comboLaf;
    KWMidiSwitchButtonLAF switchLaf;
    KWHeaderButtonLAF buttonLaf;

    juce::TextButton outSwitch1, outSwitch2;
    juce::ComboBox channelBox1, channelBox2;
    juce::ComboBox ccBox1, ccBox2;
    KWRangeSliderBox minBox1, maxBox1, minBox2, maxBox2;
    juce::TextButton resetButton1, resetButton2;
    juce::Label offLabel1, offLabel2;
    juce::Label onLabel1, onLabel2;
    juce::Label channelLabel1, channelLabel2;
    juce::Label ccLabel1, ccLabel2;
    juce::Label rangeLabel1, rangeLabel2;
    juce::Label minLabel1, minLabel2;
    juce::Label maxLabel1, maxLabel2;

private:
    /** The controls of one output, so both are set up and shown by the same code. */
    struct Output
    {
        juce::TextButton& outSwitch;
        juce::ComboBox& channelBox;
        juce::ComboBox& ccBox;
        KWRangeSliderBox& minBox;
        KWRangeSliderBox& maxBox;
        juce::Label& offLabel;
        juce::Label& onLabel;
        juce::Label& ccLabel;
        juce::Label& rangeLabel;
        juce::Label& minLabel;
        juce::Label& maxLabel;
    };

    Output outputs[2];

    void showOutActive (const Output&, bool on);
    void setRange (int output, bool isMinimum, int value);
    static void showValue (KWRangeSliderBox&, int value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiOutPanel)
};
