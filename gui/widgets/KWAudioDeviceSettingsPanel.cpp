/*
 * The settings page for one audio device type: device boxes, active-channel tick lists, sample
 * rate and buffer size boxes, and control panel and reset buttons, all read from and written to
 * the device manager held in setup. The constructor builds no controls. updateAllControls creates
 * each one on demand and drops it when the current device has no use for it, and it runs again on
 * every change message from the manager. User edits go through updateConfig or a channel list's
 * flipEnablement into setAudioDeviceSetup. resized lays everything out and then sets the panel's
 * own height to the space it used.
 */
#include "KWAudioDeviceSettingsPanel.h"
#include "KWAudioDeviceComponent.h"
#include "KWInputLevelMeter.h"

namespace juce
{

// Draws a row's name to the right of the tick column that ends at x. The text is 60% of the row
// height, inset 5 px, and faded to 60% alpha when the channel is off.
void kwDrawDeviceListRowText (Graphics& g, const ListBox& list, const String& text,
                              int x, int width, int height, bool enabled)
{
    // Passing true lets the lookup fall back to parent components when the list has no colour of
    // its own.
    auto colour = list.findColour (ListBox::textColourId, true);

    if (! enabled)
        colour = colour.withMultipliedAlpha (0.6f);

    g.setColour (colour);
    g.setFont ((float) height * 0.6f);
    g.drawText (text, x + 5, 0, width - x - 5, height, Justification::centredLeft, true);
}

// Does nothing for a null label or one with no attached control. Otherwise it makes the label as
// tall as its control and attaches it again so it sits beside the control's current bounds.
void kwRefitAttachedLabel (Label* label)
{
    if (label == nullptr)
        return;

    if (auto* control = label->getAttachedComponent())
    {
        label->setSize (label->getWidth(), control->getHeight());
        label->attachToComponent (control, label->isAttachedOnLeft());
    }
}

//==============================================================================
KWAudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const KWAudioDeviceSetupDetails& details,
                                                                            BoxType boxType,
                                                                            const String& noItemsText)
    : ListBox ({}, nullptr), setup (details), type (boxType), noItemsMessage (noItemsText)
{
    // Fills the items first; setModel then makes the list take its rows and painting from this
    // object.
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    // Clearing first leaves the list empty when no device is open, and paintOverChildren then
    // shows the no-items message.
    items.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        items = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();

        // Example: names A, B, C give the rows "A + B" and "C", so row n stands for channels 2n
        // and 2n+1.
        if (setup.useStereoPairs)
        {
            StringArray pairs;

            for (int i = 0; i < items.size(); i += 2)
            {
                if (i + 1 < items.size())
                    pairs.add (items[i] + " + " + items[i + 1]);
                else
                    pairs.add (items[i]);
            }

            items = pairs;
        }
    }

    updateContent();
    repaint();
}

int KWAudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return items.size();
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, Graphics& g, int width, int height, bool)
{
    if (! isPositiveAndBelow (row, items.size()))
        return;

    g.fillAll (findColour (ListBox::backgroundColourId));

    // The ticks come from the manager's live setup on each paint, so they follow changes made
    // anywhere.
    const auto config = setup.manager->getAudioDeviceSetup();
    const auto& chans = type == audioInputType ? config.inputChannels : config.outputChannels;
    // In pair mode a row is ticked when either of its channels is on; row 1, for example, checks
    // channels 2 and 3.
    const auto enabled = setup.useStereoPairs ? (chans[row * 2] || chans[row * 2 + 1]) : chans[row];

    // The tick column is one row height wide. The box is 75% of the row height, right-aligned to x
    // and centred vertically.
    const auto x = getTickX();
    const auto tickW = (float) height * 0.75f;

    getLookAndFeel().drawTickBox (g, *this, (float) x - tickW, ((float) height - tickW) * 0.5f, tickW, tickW,
                                  enabled, true, true, false);

    kwDrawDeviceListRowText (g, *this, items[row], x, width, height, enabled);
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const MouseEvent& e)
{
    selectRow (row);

    // A single click toggles only inside the tick column and otherwise just selects the row; a
    // double-click or Return toggles from anywhere in the row.
    if (e.x < getTickX())
        flipEnablement (row);
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const MouseEvent&)
{
    flipEnablement (row);
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::paintOverChildren (Graphics& g)
{
    // Over the children: the list's viewport is opaque and would hide it.
    ListBox::paintOverChildren (g);

    // The message fills the top half, over the two rows that getBestHeight always reserves.
    if (items.isEmpty())
    {
        g.setColour (Colours::grey);
        g.setFont (0.5f * (float) getRowHeight());
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, Justification::centred, true);
    }
}

int KWAudioDeviceSettingsPanel::ChannelSelectorListBox::getBestHeight (int maxHeight)
{
    // Example: row height 22, maximum 100, 7 rows gives 100/22 = 4 and jlimit(2, 4, 7) = 4, so 88
    // plus 2 for a 1 px outline, 90 in all. Zero or one rows still get two rows. The jmax(1, ...)
    // keeps a zero row height from dividing by zero.
    const auto rowH = jmax (1, getRowHeight());
    return rowH * jlimit (2, jmax (2, maxHeight / rowH), getNumRows()) + getOutlineThickness() * 2;
}

void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row)
{
    if (! isPositiveAndBelow (row, items.size()))
        return;

    // Edits a copy of the setup and applies it only at the end, in one call.
    auto config = setup.manager->getAudioDeviceSetup();
    const auto isInput = type == audioInputType;
    auto& chans = isInput ? config.inputChannels : config.outputChannels;
    const auto minChans = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const auto maxChans = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

    if (setup.useStereoPairs)
    {
        // Pairs flip together; the limits are counted in pairs.
        BigInteger pairs;

        // Folds channels 0..255 into 128 pair bits, where pair k is set when channel 2k or 2k+1 is
        // on. The limits are halved, so a maximum of 4 channels allows 2 pairs.
        for (int i = 0; i < 256; i += 2)
            pairs.setBit (i / 2, chans[i] || chans[i + 1]);

        flipBit (pairs, row, minChans / 2, maxChans / 2);
        // Expands back so both channels of a pair share one state; a pair that had a single
        // channel on comes back with both on.
        chans.clear();

        for (int i = 0; i < 128; ++i)
        {
            chans.setBit (i * 2, pairs[i]);
            chans.setBit (i * 2 + 1, pairs[i]);
        }
    }
    else
    {
        flipBit (chans, row, minChans, maxChans);
    }

    // Clearing the default flag makes the manager keep the hand-picked channels instead of its
    // default set.
    if (isInput)
        config.useDefaultInputChannels = false;
    else
        config.useDefaultOutputChannels = false;

    // The change message this causes brings the panel's changeListenerCallback back, which redraws
    // the ticks.
    setup.manager->setAudioDeviceSetup (config, true);
}

// Switching a channel off is refused when it would leave no more than minNumber active. Switching
// one on when maxNumber are already active first clears another one.
void KWAudioDeviceSettingsPanel::ChannelSelectorListBox::flipBit (BigInteger& chans, int index, int minNumber, int maxNumber)
{
    const auto numActive = chans.countNumberOfSetBits();

    if (chans[index])
    {
        if (numActive > minNumber)
            chans.setBit (index, false);
    }
    else
    {
        if (numActive >= maxNumber)
        {
            // Make room: drop the active channel farthest from the one being switched on.
            const auto firstActive = chans.findNextSetBit (0);
            // Example: active {2, 5}, maximum 2, switching on 7: 7 > 2 clears 2, giving {5, 7}.
            // Switching on 0 instead: 0 < 2 clears the highest, 5, giving {0, 2}.
            chans.clearBit (index > firstActive ? firstActive : chans.getHighestBit());
        }

        chans.setBit (index, true);
    }
}

//==============================================================================
KWAudioDeviceSettingsPanel::KWAudioDeviceSettingsPanel (AudioIODeviceType& t,
                                                        const KWAudioDeviceSetupDetails& details,
                                                        bool hideAdvancedOptionsWithButton)
    : type (t), setup (details)
{
    // The button toggles on each click; the click handler relabels it and lays out again, which
    // shows or hides the rate and buffer boxes and the device buttons.
    if (hideAdvancedOptionsWithButton)
    {
        showAdvancedSettingsButton = std::make_unique<TextButton> (TRANS ("Show advanced settings..."));
        addAndMakeVisible (showAdvancedSettingsButton.get());
        showAdvancedSettingsButton->setClickingTogglesState (true);
        showAdvancedSettingsButton->onClick = [this]
        {
            const auto shown = showAdvancedSettingsButton->getToggleState();
            showAdvancedSettingsButton->setButtonText ((shown ? "Hide " : "Show ")
                                                       + String ("advanced settings..."));
            resized();
        };
    }

    // Scans before any box asks the type for device names. Controls first appear on a call to
    // updateAllControls, which the listener also triggers.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

KWAudioDeviceSettingsPanel::~KWAudioDeviceSettingsPanel()
{
    // Matches the registration in the constructor so the manager stops calling a destroyed panel.
    setup.manager->removeChangeListener (this);
}

String KWAudioDeviceSettingsPanel::getNoDeviceString()
{
    return "<< " + TRANS ("none") + " >>";
}

int KWAudioDeviceSettingsPanel::getItemHeight() const
{
    // Takes the row height from the enclosing KWAudioDeviceComponent, so its setItemHeight resizes
    // these rows too; the value is 24 outside one.
    if (auto* parent = findParentComponentOfClass<KWAudioDeviceComponent>())
        return parent->getItemHeight();

    return 24;
}

void KWAudioDeviceSettingsPanel::paint (Graphics& g)
{
    // Only the boxes behind the channel lists: the owner's background shows around them.
    g.setColour (Colour (0xff1b1c1f));
    // Corner radius is 2% of the panel's height.
    const auto corner = (float) getHeight() * 0.02f;

    for (auto* list : { inputChanList.get(), outputChanList.get() })
        if (list != nullptr)
            g.fillRoundedRectangle (list->getBounds().toFloat(), corner);
}

void KWAudioDeviceSettingsPanel::resized()
{
    const auto h = getItemHeight();
    const auto space = h / 4;
    const auto maxListBoxHeight = 100;

    // The controls take a column from 35% to 95% of the width (x 140, width 240 for a width of
    // 400), which leaves the left side for labels. r acts as a cursor: each removeFromTop moves
    // its top down, so r.getY() at the end is the height used.
    Rectangle<int> r (proportionOfWidth (0.35f), 0, proportionOfWidth (0.6f), 3000);

    if (outputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);

        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (testButton->getWidth()));
            row.removeFromRight (space);
        }

        outputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);

        if (inputLevelMeter != nullptr)
        {
            // The meter takes the test button's width so the right-hand controls line up; without
            // a test button it takes a sixth of the row.
            inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth()
                                                                                    : row.getWidth() / 6));
            row.removeFromRight (space);
        }

        inputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    auto placeList = [&] (ChannelSelectorListBox* list, Label* label)
    {
        if (list == nullptr)
            return;

        // Rows are capped at 22 px even when item rows are taller.
        list->setRowHeight (jmin (22, h));
        list->setBounds (r.removeFromTop (list->getBestHeight (maxListBoxHeight)));

        if (label != nullptr)
            label->setBounds (0, list->getBounds().getCentreY() - h / 2, r.getX(), h);

        r.removeFromTop (space);
    };

    placeList (outputChanList.get(), outputChanLabel.get());
    placeList (inputChanList.get(), inputChanLabel.get());

    // The device's rates, buffer sizes and buttons stand apart from the rows above. A type
    // without devices shows none of them and leaves no room for them either: what follows the
    // page keeps its distance from the last row whatever the page shows.
    if (sampleRateDropDown != nullptr || bufferSizeDropDown != nullptr || showUIButton != nullptr || resetDeviceButton != nullptr)
        r.removeFromTop (space * 2);

    if (showAdvancedSettingsButton != nullptr && (sampleRateDropDown != nullptr || bufferSizeDropDown != nullptr))
    {
        showAdvancedSettingsButton->changeWidthToFitText (h);
        showAdvancedSettingsButton->setBounds (r.removeFromTop (h).withWidth (showAdvancedSettingsButton->getWidth()));
        r.removeFromTop (space);
    }

    // Without the toggle button the advanced controls always show.
    const auto advancedVisible = showAdvancedSettingsButton == nullptr || showAdvancedSettingsButton->getToggleState();

    for (auto* box : { sampleRateDropDown.get(), bufferSizeDropDown.get() })
    {
        if (box == nullptr)
            continue;

        box->setVisible (advancedVisible);

        if (advancedVisible)
        {
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }
    }

    r.removeFromTop (space);

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        auto buttons = r.removeFromTop (h);

        for (auto* button : { showUIButton.get(), resetDeviceButton.get() })
        {
            if (button == nullptr)
                continue;

            // A hidden button still keeps its row, so the height does not depend on the toggle for
            // these buttons.
            button->setVisible (advancedVisible);
            button->changeWidthToFitText (h);
            button->setBounds (buttons.removeFromLeft (button->getWidth()));
            buttons.removeFromLeft (space);
        }

        r.removeFromTop (space);
    }

    // Runs after every control has its final bounds, because attached labels take their place from
    // their controls.
    for (auto* label : { outputDeviceLabel.get(), inputDeviceLabel.get(), sampleRateLabel.get(), bufferSizeLabel.get() })
        kwRefitAttachedLabel (label);

    // Changing the height calls resized once more; that pass finds the same height, since nothing
    // above depends on it, and stops.
    setSize (getWidth(), r.getY());
}

void KWAudioDeviceSettingsPanel::changeListenerCallback (ChangeBroadcaster*)
{
    // Any change broadcast by the manager rebuilds every control.
    updateAllControls();
}

// Device boxes come first, then the channel lists, rates and sizes of whatever device is open.
// With none open, the rate and buffer controls are destroyed and both device boxes select the
// "none" item, id -1.
void KWAudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    auto* device = setup.manager->getCurrentAudioDevice();
    updateChannelLists (device);

    if (device != nullptr)
    {
        updateSampleRateComboBox (device);
        updateBufferSizeComboBox (device);
    }
    else
    {
        sampleRateLabel = nullptr;
        bufferSizeLabel = nullptr;
        sampleRateDropDown = nullptr;
        bufferSizeDropDown = nullptr;

        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId (-1, dontSendNotification);

        if (inputDeviceDropDown != nullptr)
            inputDeviceDropDown->setSelectedId (-1, dontSendNotification);
    }

    // Lets children made during the rebuild pick up the current look and feel before layout.
    sendLookAndFeelChange();
    resized();
}

void KWAudioDeviceSettingsPanel::updateChannelLists (AudioIODevice* device)
{
    auto updateList = [&] (std::unique_ptr<ChannelSelectorListBox>& list, std::unique_ptr<Label>& label,
                           ChannelSelectorListBox::BoxType boxType, int minChans, int maxChans, int available,
                           const char* noChannelsText, const char* labelText)
    {
        // A list is dropped with no device, with no channels allowed, or when the minimum already
        // takes every channel; a minimum of 2 on a 2-channel device leaves nothing to choose.
        if (device == nullptr || maxChans <= 0 || minChans >= available)
        {
            label = nullptr;
            list = nullptr;
            return;
        }

        if (list == nullptr)
        {
            // The list and its label are made and dropped together, so both exist or neither does.
            list = std::make_unique<ChannelSelectorListBox> (setup, boxType, TRANS (noChannelsText));
            addAndMakeVisible (list.get());
            label = std::make_unique<Label> (String(), TRANS (labelText));
            label->setJustificationType (Justification::centredRight);
            addAndMakeVisible (label.get());
        }

        list->refresh();
    };

    updateList (outputChanList, outputChanLabel, ChannelSelectorListBox::audioOutputType,
                setup.minNumOutputChannels, setup.maxNumOutputChannels,
                device != nullptr ? device->getOutputChannelNames().size() : 0,
                "(no audio output channels found)", "Active output channels:");

    updateList (inputChanList, inputChanLabel, ChannelSelectorListBox::audioInputType,
                setup.minNumInputChannels, setup.maxNumInputChannels,
                device != nullptr ? device->getInputChannelNames().size() : 0,
                "(no audio input channels found)", "Active input channels:");
}

// Turns the box selections into a new setup and applies it; any error text from the manager is
// shown in an asynchronous warning box. A device change handles both boxes at once, whichever side
// changed.
void KWAudioDeviceSettingsPanel::updateConfig (bool updateOutputDevice, bool updateInputDevice,
                                               bool updateSampleRate, bool updateBufferSize)
{
    auto config = setup.manager->getAudioDeviceSetup();
    String error;

    if (updateOutputDevice || updateInputDevice)
    {
        if (outputDeviceDropDown != nullptr)
        {
            const auto id = outputDeviceDropDown->getSelectedId();
            // Box id n stands for names[n - 1]: id 3 picks the third name. Negative ids, the
            // "none" item, give an empty name.
            config.outputDeviceName = id < 0 ? String() : type.getDeviceNames (false)[id - 1];
        }

        if (inputDeviceDropDown != nullptr)
        {
            const auto id = inputDeviceDropDown->getSelectedId();
            config.inputDeviceName = id < 0 ? String() : type.getDeviceNames (true)[id - 1];
        }

        // Types with one device for both directions use the output choice for the input too.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // Only the side that changed returns to its default channels; the other side keeps its
        // channel choice.
        if (updateInputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // Selects from the device actually opened, which can differ from the choice when opening
        // fails.
        showCorrectDeviceName (inputDeviceDropDown.get(), true);
        showCorrectDeviceName (outputDeviceDropDown.get(), false);

        updateControlPanelButton();
        resized();
    }
    else if (updateSampleRate)
    {
        // Rates and buffer sizes are stored as item ids, so the id is the value; 0 means nothing
        // is selected.
        if (sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (updateBufferSize)
    {
        if (bufferSizeDropDown != nullptr && bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    if (error.isNotEmpty())
        AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon,
                                          TRANS ("Error when trying to open audio device!"),
                                          error);
}

void KWAudioDeviceSettingsPanel::showCorrectDeviceName (ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;

    const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), isInput);
    // A device index of -1, not found, maps to the "none" id -1; any other index maps to index +
    // 1. Test is enabled only while an output device is open.
    box->setSelectedId (index < 0 ? index : index + 1, dontSendNotification);

    if (testButton != nullptr && ! isInput)
        testButton->setEnabled (index >= 0);
}

void KWAudioDeviceSettingsPanel::addNamesToDeviceBox (ComboBox& box, bool isInputs)
{
    const auto names = type.getDeviceNames (isInputs);
    box.clear (dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);

    // The "none" item uses id -1, apart from the device ids 1..n. The real device is selected
    // afterwards by showCorrectDeviceName.
    box.addItem (getNoDeviceString(), -1);
    box.setSelectedId (-1, dontSendNotification);
}

void KWAudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // The output box is shown when outputs are allowed, or always for single-device types, where
    // it is labelled "Device:". The Test button comes only with outputs.
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = std::make_unique<ComboBox>();
            outputDeviceDropDown->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (outputDeviceDropDown.get());

            outputDeviceLabel = std::make_unique<Label> (String(), type.hasSeparateInputsAndOutputs() ? TRANS ("Output:")
                                                                                                  : TRANS ("Device:"));
            outputDeviceLabel->attachToComponent (outputDeviceDropDown.get(), true);

            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
                addAndMakeVisible (testButton.get());
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }

        addNamesToDeviceBox (*outputDeviceDropDown, false);
    }

    showCorrectDeviceName (outputDeviceDropDown.get(), false);
}

void KWAudioDeviceSettingsPanel::updateInputsComboBox()
{
    // The input box and level meter exist only for types with separate input devices.
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = std::make_unique<ComboBox>();
            inputDeviceDropDown->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (inputDeviceDropDown.get());

            inputDeviceLabel = std::make_unique<Label> (String(), TRANS ("Input:"));
            inputDeviceLabel->attachToComponent (inputDeviceDropDown.get(), true);

            inputLevelMeter = std::make_unique<KWInputLevelMeter> (*setup.manager);
            addAndMakeVisible (inputLevelMeter.get());
        }

        addNamesToDeviceBox (*inputDeviceDropDown, true);
    }

    showCorrectDeviceName (inputDeviceDropDown.get(), true);
}

void KWAudioDeviceSettingsPanel::updateControlPanelButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    // The control panel button is rebuilt on each call, while the reset button is kept when it
    // already exists.
    showUIButton = nullptr;

    if (device != nullptr && device->hasControlPanel())
    {
        showUIButton = std::make_unique<TextButton> (TRANS ("Control Panel"), TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (showUIButton.get());
        showUIButton->onClick = [this] { showDeviceControlPanel(); };
    }

    resized();
}

void KWAudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();

    if (device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<TextButton> (TRANS ("Reset Device"),
                TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (resetDeviceButton.get());
            resetDeviceButton->onClick = [this] { resetDevice(); };
            resized();
        }
    }
    else
    {
        resetDeviceButton = nullptr;
    }
}

void KWAudioDeviceSettingsPanel::updateSampleRateComboBox (AudioIODevice* device)
{
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<ComboBox>();
        addAndMakeVisible (sampleRateDropDown.get());

        sampleRateLabel = std::make_unique<Label> (String(), TRANS ("Sample rate:"));
        sampleRateLabel->attachToComponent (sampleRateDropDown.get(), true);
    }
    else
    {
        sampleRateDropDown->clear (dontSendNotification);
        // The handler is removed while the box refills and set again after the selection, so
        // filling it never pushes a rate into the manager.
        sampleRateDropDown->onChange = nullptr;
    }

    for (auto rate : device->getAvailableSampleRates())
    {
        // Example: 44100.0 becomes id 44100, shown as "44100 Hz"; rates that round to zero or less
        // are skipped.
        const auto intRate = roundToInt (rate);

        if (intRate > 0)
            sampleRateDropDown->addItem (String (intRate) + " Hz", intRate);
    }

    // A current rate the device does not list leaves the box empty until one is chosen.
    sampleRateDropDown->setSelectedId (roundToInt (device->getCurrentSampleRate()), dontSendNotification);
    sampleRateDropDown->onChange = [this] { updateConfig (false, false, true, false); };
}

void KWAudioDeviceSettingsPanel::updateBufferSizeComboBox (AudioIODevice* device)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<ComboBox>();
        addAndMakeVisible (bufferSizeDropDown.get());

        bufferSizeLabel = std::make_unique<Label> (String(), TRANS ("Audio buffer size:"));
        bufferSizeLabel->attachToComponent (bufferSizeDropDown.get(), true);
    }
    else
    {
        bufferSizeDropDown->clear (dontSendNotification);
        bufferSizeDropDown->onChange = nullptr;
    }

    // The 48000 fallback only feeds the millisecond labels: 512 samples at 48000 shows "512
    // samples (10.7 ms)".
    auto currentRate = device->getCurrentSampleRate();

    if (currentRate <= 0)
        currentRate = 48000.0;

    for (auto size : device->getAvailableBufferSizes())
        if (size > 0)
            bufferSizeDropDown->addItem (String (size) + " samples (" + String ((double) size * 1000.0 / currentRate, 1) + " ms)",
                                         size);

    bufferSizeDropDown->setSelectedId (device->getCurrentBufferSizeSamples(), dontSendNotification);
    bufferSizeDropDown->onChange = [this] { updateConfig (false, false, false, true); };
}

void KWAudioDeviceSettingsPanel::showDeviceControlPanel()
{
    // A device whose settings changed in its own panel is reopened to take them.
    if (auto* device = setup.manager->getCurrentAudioDevice())
        if (device->showControlPanel())
            resetDevice();
}

void KWAudioDeviceSettingsPanel::resetDevice()
{
    // Closing and restarting the last device reopens it with its last setup. The window is then
    // raised because the device's own panel may have covered it.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();

    if (auto* top = getTopLevelComponent())
        top->toFront (true);
}

} // namespace juce
