/*
 * Edits the two MIDI outputs of the midiOut model, each with an on/off switch, channel and
 * controller boxes, a minimum and a maximum value, and a reset button. Widget changes arrive in
 * comboBoxChanged, buttonClicked and sliderValueChanged, which call the model's setters and then
 * save the state. The model's change callbacks show the new values without notification, so
 * nothing loops back. The outputs array gathers each output's widgets so that showOutActive serves
 * both. The first output is laid out row by row with RowPlacer, and each widget of the second
 * output is its twin moved 40% of the height down.
 */
#include "KWMidiOutPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"

namespace
{
const juce::Colour backgroundColour (0xff0a0b0b);
const juce::Colour greyColour (0xff32373d);
const juce::Colour whiteColour (0xffffffff);

// The top of a controller value; range values are held to 0..highestValue.
constexpr int highestValue = 127;

/** p per cent of a length, truncated, in single precision. */
int percentOf (int length, float p) { return (int) ((float) length * p / 100.0f); }

/** Places components side by side from x, each as wide as asked but never past the end of
    the row, so a narrow panel squeezes the last ones to nothing instead of overlapping. */
struct RowPlacer
{
    // x is the next left edge and end is the right limit of the row.
    int x, y, height, end;

    // E.g. with end 336 and x at 300, a request of 60 gets 36 and every later request gets 0; a
    // null component leaves a gap.
    void place (juce::Component* c, int width)
    {
        const int w = juce::jlimit (0, juce::jmax (0, end - x), width);

        if (c != nullptr)
            c->setBounds (x, y, w, height);

        x += w;
    }
};
} // namespace

KWMidiOutPanel::KWMidiOutPanel (KWManager& managerToUse)
    : manager (managerToUse),
      outputs { { outSwitch1, channelBox1, ccBox1, minBox1, maxBox1, offLabel1, onLabel1, ccLabel1, rangeLabel1, minLabel1, maxLabel1 },
                { outSwitch2, channelBox2, ccBox2, minBox2, maxBox2, offLabel2, onLabel2, ccLabel2, rangeLabel2, minLabel2, maxLabel2 } }
{
    comboLaf.outlineOnly = true;
    buttonLaf.pressedStyle = true;

    auto& midiOut = manager.midiOut;
    midiOut.addListener (this);

    // Set without notification and before buttonClicked listens, so loading the state writes
    // nothing back.
    outSwitch1.setToggleState (midiOut.outActive1.load(), juce::dontSendNotification);
    outSwitch2.setToggleState (midiOut.outActive2.load(), juce::dontSendNotification);

    for (auto* s : { &outSwitch1, &outSwitch2 })
    {
        // Clicking flips the state before buttonClicked reads it.
        s->setClickingTogglesState (true);
        s->setLookAndFeel (&switchLaf);
        s->addListener (this);
        addAndMakeVisible (s);
    }

    for (auto* box : { &channelBox1, &channelBox2 })
    {
        // OMNI is id 1 and channel n is id n+1; the model gets id minus one, with 0 for OMNI.
        box->addItem ("OMNI", 1);

        for (int channel = 1; channel <= 16; ++channel)
            box->addItem (juce::String (channel), channel + 1);
    }

    // There is no "-" item here: CC n is id n+1, so a stored 0 matches no item.
    for (auto* box : { &ccBox1, &ccBox2 })
        for (int controller = 1; controller <= 127; ++controller)
            box->addItem ("CC" + juce::String (controller), controller + 1);

    // Stored again once the notification arrives, which saves the state as it was.
    channelBox1.setSelectedId (midiOut.midiChannelOut1.load() + 1, juce::sendNotificationAsync);
    channelBox2.setSelectedId (midiOut.midiChannelOut2.load() + 1, juce::sendNotificationAsync);
    // The controller boxes get no notification: only the channel boxes echo their value once the
    // queued message arrives.
    ccBox1.setSelectedId (midiOut.ccOut1.load() + 1, juce::dontSendNotification);
    ccBox2.setSelectedId (midiOut.ccOut2.load() + 1, juce::dontSendNotification);

    for (auto* box : { &channelBox1, &channelBox2, &ccBox1, &ccBox2 })
    {
        box->setLookAndFeel (&comboLaf);
        addAndMakeVisible (box);
    }

    const std::pair<KWRangeSliderBox*, int> ranges[] = { { &minBox1, midiOut.minRange1.load() },
                                                         { &maxBox1, midiOut.maxRange1.load() },
                                                         { &minBox2, midiOut.minRange2.load() },
                                                         { &maxBox2, midiOut.maxRange2.load() } };

    for (const auto& [box, value] : ranges)
    {
        // The queued notification reaches sliderValueChanged, which listens from the next line on,
        // and goes through setRange.
        box->slider->setValue ((double) value, juce::sendNotificationAsync);
        box->slider->addListener (this);
        box->incButton->addListener (this);
        box->decButton->addListener (this);
        addAndMakeVisible (box);
    }

    for (auto* b : { &resetButton1, &resetButton2 })
    {
        b->setButtonText ("RESET");
        b->setLookAndFeel (&buttonLaf);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    const auto setUpLabel = [this] (juce::Label& label, const char* text, juce::Justification justification)
    {
        label.setJustificationType (justification);
        label.setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
    };

    for (const auto& o : outputs)
    {
        // The channel labels are not part of Output, so this output's label is picked by its
        // position in the array.
        setUpLabel (&o == &outputs[0] ? channelLabel1 : channelLabel2, "MIDI CHANNEL OUT", juce::Justification::centredLeft);
        setUpLabel (o.ccLabel, "CC", juce::Justification::centredLeft);
        setUpLabel (o.offLabel, "OFF", juce::Justification::centredLeft);
        setUpLabel (o.onLabel, "ON", juce::Justification::centredRight);
        setUpLabel (o.rangeLabel, "CC RANGE", juce::Justification::centredRight);
        setUpLabel (o.minLabel, "MIN", juce::Justification::centredRight);
        setUpLabel (o.maxLabel, "MAX", juce::Justification::centredRight);
    }

    // The channel and controller boxes can be used only while their output is on.
    channelBox1.setEnabled (midiOut.outActive1.load());
    ccBox1.setEnabled (midiOut.outActive1.load());
    channelBox2.setEnabled (midiOut.outActive2.load());
    ccBox2.setEnabled (midiOut.outActive2.load());

    // Listening starts last, so the selections made above without notification reach no handler.
    for (auto* box : { &channelBox1, &channelBox2, &ccBox1, &ccBox2 })
        box->addListener (this);
}

KWMidiOutPanel::~KWMidiOutPanel()
{
    // The model is left first, so none of its callbacks reach a panel that is being taken apart.
    manager.midiOut.removeListener (this);

    for (auto* s : { &outSwitch1, &outSwitch2, &resetButton1, &resetButton2 })
        s->setLookAndFeel (nullptr);

    for (auto* box : { &channelBox1, &channelBox2, &ccBox1, &ccBox2 })
        box->setLookAndFeel (nullptr);
}

//==============================================================================
void KWMidiOutPanel::paint (juce::Graphics& g)
{
    // Square badges "1" and "2", as tall as the channel labels, sit to the right of them; the
    // second is as far down as the second output, 40% of the height.
    g.fillAll (backgroundColour);

    const auto H = (float) getHeight();
    const auto side = (float) channelLabel1.getHeight();
    const juce::Rectangle<float> first ((float) channelLabel1.getRight(), (float) channelLabel1.getY(), side, side);
    const auto second = first.translated (0.0f, (float) percentOf (getHeight(), 40.0f));

    g.setColour (greyColour);
    g.fillRoundedRectangle (first, H * 0.015f);
    g.fillRoundedRectangle (second, H * 0.015f);

    g.setColour (whiteColour);
    g.setFont (getCustomFont (H * 0.03f, 0.1f));
    g.drawText ("1", first, juce::Justification::centred, false);
    g.drawText ("2", second, juce::Justification::centred, false);
}

void KWMidiOutPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    {
        // E.g. at 1000×750 the row is 53 high at y 150 and runs from x 160 to 840; the channel
        // label takes 150, then comes a gap of 50.
        const int y = percentOf (H, 20.0f);
        const int m = percentOf (W, 16.0f);
        RowPlacer row { m, y, juce::jmax (0, juce::jmin (percentOf (H, 7.1f), H - y)), W - m };

        // "MIDI CHANNEL OUT", "OFF" and (below) "CC RANGE" need more room at the display font:
        // their labels are widened into the gaps beside them, so that in a 4:3 window none of
        // the labels has to be drawn smaller than the others.
        row.place (&channelLabel1, percentOf (W, 15.0f));
        row.place (nullptr, percentOf (W, 5.0f));
        row.place (&onLabel1, percentOf (W, 3.6f));
        row.place (&outSwitch1, percentOf (W, 6.8f));
        row.place (&offLabel1, percentOf (W, 4.1f));
        row.place (nullptr, percentOf (W, 2.0f));
        row.place (&ccLabel1, percentOf (W, 3.3f));
        row.place (&ccBox1, percentOf (W, 6.8f));
        row.place (nullptr, percentOf (W, 2.8f));
        row.place (&channelBox1, percentOf (W, 16.1f));
    }

    {
        // The range row starts lower and further in, at 35% down and 26.9% from each side: y 262
        // and x 269 at 1000×750.
        const int y = percentOf (H, 35.0f);
        const int m = percentOf (W, 26.9f);
        RowPlacer row { m, y, juce::jmax (0, juce::jmin (percentOf (H, 7.1f), H - y)), W - m };

        row.place (&rangeLabel1, percentOf (W, 8.9f));
        row.place (&minLabel1, percentOf (W, 5.3f));
        row.place (&minBox1, percentOf (W, 8.3f));
        row.place (&maxLabel1, percentOf (W, 5.3f));
        row.place (&maxBox1, percentOf (W, 8.3f));
        row.place (&resetButton1, percentOf (W, 8.4f));
    }

    // The second output copies the first output's bounds 40% of the height lower, which is 300 at
    // a height of 750.
    const int down = percentOf (H, 40.0f);
    const std::pair<juce::Component*, juce::Component*> twins[] = {
        { &outSwitch1, &outSwitch2 }, { &channelBox1, &channelBox2 }, { &ccBox1, &ccBox2 },
        { &minBox1, &minBox2 }, { &maxBox1, &maxBox2 }, { &resetButton1, &resetButton2 },
        { &offLabel1, &offLabel2 }, { &onLabel1, &onLabel2 }, { &channelLabel1, &channelLabel2 },
        { &ccLabel1, &ccLabel2 }, { &rangeLabel1, &rangeLabel2 }, { &minLabel1, &minLabel2 },
        { &maxLabel1, &maxLabel2 }
    };

    for (const auto& [first, second] : twins)
        second->setBounds (first->getBounds().translated (0, down));

    // All labels start from one font, 3% of the height; each is passed its width inside its
    // border, so its text is measured against the room it really has.
    const auto font = getCustomFont ((float) H * 0.03f, 0.1f);

    for (auto* label : { &offLabel1, &offLabel2, &onLabel1, &onLabel2, &channelLabel1, &channelLabel2, &ccLabel1,
                         &ccLabel2, &rangeLabel1, &rangeLabel2, &minLabel1, &minLabel2, &maxLabel1, &maxLabel2 })
    {
        const auto border = label->getBorderSize();
        label->setFont (fontFittingWidth (font, label->getText(),
                                          (float) (label->getWidth() - border.getLeftAndRight())));
    }
}

//==============================================================================
void KWMidiOutPanel::comboBoxChanged (juce::ComboBox* box)
{
    auto& midiOut = manager.midiOut;
    const int id = box->getSelectedId();

    // Id 0 means nothing is selected, and the model is not told of it.
    if (id <= 0)
        return;

    // E.g. id 8 in ccBox1 sets controller 7; a box not listed here returns without saving.
    if (box == &channelBox1)
        midiOut.setMidiChannelOut1 ((std::uint8_t) (id - 1));
    else if (box == &channelBox2)
        midiOut.setMidiChannelOut2 ((std::uint8_t) (id - 1));
    else if (box == &ccBox1)
        midiOut.setCCOut1 ((std::uint8_t) (id - 1));
    else if (box == &ccBox2)
        midiOut.setCCOut2 ((std::uint8_t) (id - 1));
    else
        return;

    manager.state.saveState();
}

void KWMidiOutPanel::buttonClicked (juce::Button* button)
{
    auto& midiOut = manager.midiOut;

    if (button == &outSwitch1)
        midiOut.setOutActive1 (outSwitch1.getToggleState());
    else if (button == &outSwitch2)
        midiOut.setOutActive2 (outSwitch2.getToggleState());
    else if (button == &resetButton1)
        midiOut.setResetRange1();
    else if (button == &resetButton2)
        midiOut.setResetRange2();
    else
    {
        // At most one box owns the clicked step button; a step stops at 0 and 127, so + on 127
        // does nothing.
        for (auto* box : { &minBox1, &maxBox1, &minBox2, &maxBox2 })
        {
            auto& slider = *box->slider;
            const auto value = (int) slider.getValue();

            if (button == box->incButton.get() && value < highestValue)
                slider.setValue ((double) (value + 1), juce::sendNotificationAsync);
            else if (button == box->decButton.get() && value > 0)
                slider.setValue ((double) (value - 1), juce::sendNotificationAsync);
        }
    }

    // This save runs before the stepped value comes back through sliderValueChanged, which saves
    // again.
    manager.state.saveState();
}

void KWMidiOutPanel::sliderValueChanged (juce::Slider* slider)
{
    // Slider values are truncated and held to 0..127 before they reach the model.
    const auto value = juce::jlimit (0, highestValue, (int) slider->getValue());

    if (slider == minBox1.slider.get())
        setRange (1, true, value);
    else if (slider == maxBox1.slider.get())
        setRange (1, false, value);
    else if (slider == minBox2.slider.get())
        setRange (2, true, value);
    else if (slider == maxBox2.slider.get())
        setRange (2, false, value);
    else
        return;

    manager.state.saveState();
}

void KWMidiOutPanel::setRange (int output, bool isMinimum, int value)
{
    auto& midiOut = manager.midiOut;
    const bool first = output == 1;
    const int minimum = (first ? midiOut.minRange1 : midiOut.minRange2).load();
    const int maximum = (first ? midiOut.maxRange1 : midiOut.maxRange2).load();
    // Both lambdas call the setter of the chosen output.
    const auto setMinimum = [&] (int v) { first ? midiOut.setMinRange1 (v) : midiOut.setMinRange2 (v); };
    const auto setMaximum = [&] (int v) { first ? midiOut.setMaxRange1 (v) : midiOut.setMaxRange2 (v); };

    // The model pushes the other bound one step past the new one, which at either end of the
    // scale leaves a data byte (128 goes out as 0). Making the push here first, stopped at the
    // end of the scale, keeps both bounds in 0..127 and announces them in the model's order.
    if (isMinimum)
    {
        // E.g. with bounds 10..20 on output 1, a minimum of 25 first sets the maximum to 26; a
        // minimum of 127 sets the maximum to 127 too, leaving both bounds equal.
        if (value > maximum)
            setMaximum (juce::jmin (highestValue, value + 1));

        setMinimum (value);
    }
    else
    {
        // Likewise, a maximum of 5 over a minimum of 10 sets the minimum to 4, and a maximum of 0
        // sets it to 0.
        if (value < minimum)
            setMinimum (juce::jmax (0, value - 1));

        setMaximum (value);
    }
}

//==============================================================================
void KWMidiOutPanel::showOutActive (const Output& o, bool on)
{
    // No notification is sent, so showing the model's state does not reach buttonClicked.
    o.outSwitch.setToggleState (on, juce::dontSendNotification);
    o.channelBox.setEnabled (on);
    o.ccBox.setEnabled (on);

    const auto bright = on ? whiteColour : greyColour;
    o.onLabel.setColour (juce::Label::textColourId, bright);
    // OFF is bright while the output is off, and ON is bright while it is on.
    o.offLabel.setColour (juce::Label::textColourId, on ? greyColour : whiteColour);

    for (auto* label : { &o.ccLabel, &o.rangeLabel, &o.minLabel, &o.maxLabel })
        label->setColour (juce::Label::textColourId, bright);

    // The range of an output that is off is dimmed with its labels.
    for (auto* box : { &o.minBox, &o.maxBox })
    {
        // Changing the look-and-feel flag alone does not redraw the slider.
        box->valueLaf.bright = on;
        box->slider->repaint();
    }
}

// No notification is sent, so shown values do not go back through setRange and saveState.
void KWMidiOutPanel::showValue (KWRangeSliderBox& box, int value)
{
    // A bound pushed past the scale by an older state shows as the end of the scale.
    box.slider->setValue ((double) juce::jlimit (0, highestValue, value), juce::dontSendNotification);
}

// Each model callback updates only the widgets of its own output.
void KWMidiOutPanel::outActive1Changed (bool on) { showOutActive (outputs[0], on); }
void KWMidiOutPanel::outActive2Changed (bool on) { showOutActive (outputs[1], on); }

// Model channel c selects id c+1, so 0 shows OMNI; controller n selects CCn.
void KWMidiOutPanel::midiChannelOut1Changed (std::uint8_t c) { channelBox1.setSelectedId (c + 1, juce::dontSendNotification); }
void KWMidiOutPanel::midiChannelOut2Changed (std::uint8_t c) { channelBox2.setSelectedId (c + 1, juce::dontSendNotification); }
void KWMidiOutPanel::ccOut1Changed (std::uint8_t n) { ccBox1.setSelectedId (n + 1, juce::dontSendNotification); }
void KWMidiOutPanel::ccOut2Changed (std::uint8_t n) { ccBox2.setSelectedId (n + 1, juce::dontSendNotification); }

void KWMidiOutPanel::minRange1Changed (int v) { showValue (minBox1, v); }
void KWMidiOutPanel::maxRange1Changed (int v) { showValue (maxBox1, v); }
void KWMidiOutPanel::minRange2Changed (int v) { showValue (minBox2, v); }
void KWMidiOutPanel::maxRange2Changed (int v) { showValue (maxBox2, v); }
