/*
 * Shows the audio and MIDI settings of an AudioDeviceManager: an optional device-type box, a
 * KWAudioDeviceSettingsPanel for the type in use, a MIDI input list with tick boxes and a MIDI
 * output box. updateAllControls is the single refresh path: it rebuilds the settings page when the
 * type changes, re-reads both MIDI device lists and lays everything out again. It runs at
 * construction, on every change message from the device manager, and once a second from the timer
 * while no menu is open. resized stacks the children from the top and then sets the component's
 * own height to the space used, which the owner picks up in childBoundsChanged. The nested list
 * box is its own model: it reads the MIDI inputs and flips their enablement on the device manager.
 */
#include "KWAudioDeviceComponent.h"
#include "KWLookAndFeel.h"

namespace juce
{

//==============================================================================
KWAudioDeviceComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (AudioDeviceManager& dm,
                                                                                              const String& noItemsText)
    : ListBox ({}, nullptr), deviceManager (dm), noItemsMessage (noItemsText)
{
    // The devices are read before setModel so that the first row count the list asks for comes
    // from a filled list.
    updateDevices();
    setModel (this);
    setOutlineThickness (1);
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::updateDevices()
{
    // A snapshot: row indices refer to it until the next update, while each input's enablement is
    // read from the device manager every time a row is painted.
    items = MidiInput::getAvailableDevices();
}

int KWAudioDeviceComponent::MidiInputSelectorComponentListBox::getNumRows()
{
    return items.size();
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::paintListBoxItem (int row, Graphics& g,
                                                                                  int width, int height, bool)
{
    // A selected row is not highlighted: the tick box says all there is.
    if (! isPositiveAndBelow (row, items.size()))
        return;

    const auto& item = items.getReference (row);
    const auto enabled = deviceManager.isMidiInputDeviceEnabled (item.identifier);

    const auto x = getTickX();
    // The tick box is square, three quarters of the row high, ends at getTickX and is centred
    // vertically; a 20-pixel row gets a 15-pixel box starting 2.5 pixels down.
    const auto tickW = (float) height * 0.75f;

    getLookAndFeel().drawTickBox (g, *this, (float) x - tickW, ((float) height - tickW) * 0.5f, tickW, tickW,
                                  enabled, true, true, false);

    kwDrawDeviceListRowText (g, *this, item.name, x, width, height, enabled);
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const MouseEvent& e)
{
    // A click always selects the row but flips the input only when it lands left of the tick's
    // right edge; a double click or Return flips it wherever it lands.
    selectRow (row);

    if (e.x < getTickX())
        flipEnablement (row);
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row, const MouseEvent&)
{
    flipEnablement (row);
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::paintOverChildren (Graphics& g)
{
    // Over the children: the list's viewport is opaque and would hide it.
    ListBox::paintOverChildren (g);

    if (items.isEmpty())
    {
        g.setColour (Colours::grey);
        g.setFont (0.5f * (float) getRowHeight());
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, Justification::centred, true);
    }
}

int KWAudioDeviceComponent::MidiInputSelectorComponentListBox::getBestHeight (int preferredHeight)
{
    const auto rowH = jmax (1, getRowHeight());
    // The row count of the list is clamped between 2 and the number of rows that fit the preferred
    // height, also at least 2. With rows 22 high and 176 preferred: 5 inputs give 112, 12 inputs
    // give 178, and none gives 46, which leaves room for the no-items message.
    return rowH * jlimit (2, jmax (2, preferredHeight / rowH), getNumRows()) + getOutlineThickness() * 2;
}

void KWAudioDeviceComponent::MidiInputSelectorComponentListBox::flipEnablement (int row)
{
    // Rows outside the snapshot are ignored, so a row index of -1 does nothing.
    if (isPositiveAndBelow (row, items.size()))
    {
        const auto identifier = items.getReference (row).identifier;
        deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
    }
}

//==============================================================================
KWAudioDeviceComponent::KWAudioDeviceComponent (AudioDeviceManager& dm,
                                                int minInputChannelsToUse, int maxInputChannelsToUse,
                                                int minOutputChannelsToUse, int maxOutputChannelsToUse,
                                                bool showMidiInputOptions,
                                                bool showMidiOutputSelector,
                                                bool showChannelsAsStereoPairsToUse,
                                                bool hideAdvancedOptionsWithButtonToUse)
    : deviceManager (dm),
      minOutputChannels (minOutputChannelsToUse),
      maxOutputChannels (maxOutputChannelsToUse),
      minInputChannels (minInputChannelsToUse),
      maxInputChannels (maxInputChannelsToUse),
      showChannelsAsStereoPairs (showChannelsAsStereoPairsToUse),
      hideAdvancedOptionsWithButton (hideAdvancedOptionsWithButtonToUse)
{
    // Debug-only checks on the channel ranges the caller passes.
    jassert (minOutputChannels >= 0 && minOutputChannels <= maxOutputChannels);
    jassert (minInputChannels >= 0 && minInputChannels <= maxInputChannels);

    const auto& types = deviceManager.getAvailableDeviceTypes();

    // The type box appears only when there is a choice; its item ids are index + 1 because a
    // ComboBox treats id 0 as no selection.
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<ComboBox>();

        for (int i = 0; i < types.size(); ++i)
            deviceTypeDropDown->addItem (types.getUnchecked (i)->getTypeName(), i + 1);

        addAndMakeVisible (deviceTypeDropDown.get());
        deviceTypeDropDown->onChange = [this] { updateDeviceType(); };

        deviceTypeDropDownLabel = std::make_unique<Label> (String(), TRANS ("Audio device type:"));
        deviceTypeDropDownLabel->setJustificationType (Justification::centredRight);
        deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
    }

    if (showMidiInputOptions)
    {
        midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (deviceManager, getNoMidiInputsText());
        midiInputsList->getVerticalScrollBar().setColour (ScrollBar::thumbColourId, Colour (0xff32373d));
        addAndMakeVisible (midiInputsList.get());

        midiInputsLabel = std::make_unique<Label> (String(), TRANS ("MIDI inputs:"));
        midiInputsLabel->setJustificationType (Justification::centredLeft);
        addAndMakeVisible (midiInputsLabel.get());
    }

    if (showMidiOutputSelector)
    {
        midiOutputsList = std::make_unique<ComboBox>();
        addAndMakeVisible (midiOutputsList.get());
        midiOutputsList->onChange = [this] { updateMidiOutput(); };

        midiOutputLabel = std::make_unique<Label> ("lm", TRANS ("MIDI Output:"));
        midiOutputLabel->setJustificationType (Justification::centredLeft);
        addAndMakeVisible (midiOutputLabel.get());
    }

    // The component listens before its first update, so a change that comes in after that update
    // is not missed, and the once-a-second poll starts last.
    deviceManager.addChangeListener (this);
    updateAllControls();
    startTimer (1000);
}

KWAudioDeviceComponent::~KWAudioDeviceComponent()
{
    deviceManager.removeChangeListener (this);
}

String KWAudioDeviceComponent::getNoMidiInputsText()
{
    return "(" + TRANS ("No MIDI inputs available") + ")";
}

void KWAudioDeviceComponent::setItemHeight (int newItemHeight)
{
    // Re-lays the stack at once, which also sets the component's new height.
    itemHeight = newItemHeight;
    resized();
}

void KWAudioDeviceComponent::paint (Graphics& g)
{
    // Only the box behind the MIDI input list: the owner's background shows around it.
    if (midiInputsList != nullptr)
    {
        g.setColour (Colour (0xff1b1c1f));
        // The box's corner radius is 1% of the component's height.
        g.fillRoundedRectangle (midiInputsList->getBounds().toFloat(), (float) getHeight() * 0.01f);
    }
}

void KWAudioDeviceComponent::childBoundsChanged (Component* child)
{
    // The page of one device type sets its own height when its device changes (channel lists,
    // rates and buffer sizes come and go); what lies below it moves with it.
    if (child != nullptr && child == audioDeviceSettingsComp.get() && ! isLayingOut)
        resized();
}

void KWAudioDeviceComponent::resized()
{
    // The flag is restored when resized returns, including on every early path.
    const ScopedValueSetter<bool> layingOut (isLayingOut, true);

    // A column starting at 35% of the width and 60% wide, 15 pixels down, with a nominal height of
    // 3000 used only as room to stack into; the final height is taken from its top edge.
    Rectangle<int> r (proportionOfWidth (0.35f), 15, proportionOfWidth (0.6f), 3000);
    // For an item height of 28 the space is 7, and the gap below the type box is 21.
    const auto space = itemHeight / 4;

    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds (r.removeFromTop (itemHeight));
        kwRefitAttachedLabel (deviceTypeDropDownLabel.get());
        r.removeFromTop (space * 3);
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        audioDeviceSettingsComp->resized();
        // Laying the page out first lets it settle its own height, which the stack then reserves;
        // the page spans the full width rather than the column.
        audioDeviceSettingsComp->setBounds (r.removeFromTop (audioDeviceSettingsComp->getHeight())
                                                .withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    // The two MIDI labels stand left of their controls, centred on them, their text starting a
    // fifth of the width and a row before the controls' column. Their text is 3/8 of a row high
    // whatever the device page above shows and however many inputs the list holds: the label's
    // font says so, and the settings look, which draws a MIDI label's text at a tenth of the
    // label's height, reads it from a label ten times as high.
    const auto midiLabelText = (float) itemHeight * 0.375f;
    const auto midiLabelHeight = roundToInt (midiLabelText * 10.0f);
    // For a width of 870 and an item height of 28: 304 - 174 - 28 = 102.
    const auto midiLabelX = r.getX() - proportionOfWidth (0.2f) - itemHeight;

    const auto placeMidiLabel = [&] (Label& label, const Component& control, int x)
    {
        // The label ends where its control begins, its width clamped at zero, and it is centred
        // vertically on the control.
        label.setBounds (x, control.getBounds().getCentreY() - midiLabelHeight / 2,
                         jmax (0, control.getX() - x), midiLabelHeight);
        label.setFont (getCustomFont (midiLabelText, 0.1f));
    };

    if (midiInputsList != nullptr)
    {
        // Rows are never taller than 22 pixels, even at larger item heights.
        midiInputsList->setRowHeight (jmin (22, itemHeight));
        // Room for up to eight items, but see getBestHeight for the clamp on the row count.
        midiInputsList->setBounds (r.removeFromTop (midiInputsList->getBestHeight (itemHeight * 8)));
        r.removeFromTop (space);
        placeMidiLabel (*midiInputsLabel, *midiInputsList, midiLabelX);
    }

    if (midiOutputsList != nullptr)
    {
        midiOutputsList->setBounds (r.removeFromTop (itemHeight));
        // The output label starts 1% of the width further to the left than the input label.
        placeMidiLabel (*midiOutputLabel, *midiOutputsList, midiLabelX - proportionOfWidth (0.01f));
    }

    r.removeFromTop (itemHeight);
    // The stack ends with one empty row; setting the component's size this way notifies the
    // parent, which moves whatever lies below.
    setSize (getWidth(), r.getY());
}

void KWAudioDeviceComponent::changeListenerCallback (ChangeBroadcaster*)
{
    updateAllControls();
}

bool KWAudioDeviceComponent::isAnyMenuOpen() const
{
    // Rebuilding a box while its menu is open would pull the menu from under the user.
    std::function<bool (const Component&)> hasOpenMenu = [&] (const Component& c)
    {
        // The search recurses through every descendant, so a menu open in the settings page's own
        // boxes counts too.
        if (auto* box = dynamic_cast<const ComboBox*> (&c))
            if (box->isPopupActive())
                return true;

        for (auto* child : c.getChildren())
            if (hasOpenMenu (*child))
                return true;

        return false;
    };

    return hasOpenMenu (*this);
}

void KWAudioDeviceComponent::timerCallback()
{
    // The device manager announces audio device changes but not MIDI devices coming and
    // going, so the controls are refreshed once a second as well.
    if (! isAnyMenuOpen())
        updateAllControls();
}

void KWAudioDeviceComponent::updateDeviceType()
{
    // An out-of-range index into the type array yields null, so id 0 (no selection) does nothing.
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeDropDown->getSelectedId() - 1])
    {
        // Dropping the page makes updateAllControls build a new one, whatever type the manager
        // then reports.
        audioDeviceSettingsComp = nullptr;
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void KWAudioDeviceComponent::updateMidiOutput()
{
    const auto selectedId = midiOutputsList->getSelectedId();

    // Id -1 is the no-device item; an empty identifier clears the default MIDI output.
    if (selectedId == -1)
        deviceManager.setDefaultMidiOutputDevice ({});
    else if (isPositiveAndBelow (selectedId - 1, currentMidiOutputs.size()))
        deviceManager.setDefaultMidiOutputDevice (currentMidiOutputs[selectedId - 1].identifier);
}

void KWAudioDeviceComponent::updateMidiOutputsList()
{
    if (midiOutputsList == nullptr)
        return;

    // Cleared and later selected without notification, so rebuilding the box never calls
    // updateMidiOutput.
    midiOutputsList->clear (dontSendNotification);
    currentMidiOutputs = MidiOutput::getAvailableDevices();

    midiOutputsList->addItem (KWAudioDeviceSettingsPanel::getNoDeviceString(), -1);
    midiOutputsList->addSeparator();

    auto selectedId = -1;

    for (int i = 0; i < currentMidiOutputs.size(); ++i)
    {
        const auto& output = currentMidiOutputs.getReference (i);
        midiOutputsList->addItem (output.name, i + 1);

        // The box shows the output whose identifier equals the manager's default; when none
        // matches, the selection stays -1, the no-device item.
        if (output.identifier == deviceManager.getDefaultMidiOutputIdentifier())
            selectedId = i + 1;
    }

    midiOutputsList->setSelectedId (selectedId, dontSendNotification);
}

void KWAudioDeviceComponent::updateAllControls()
{
    const auto currentType = deviceManager.getCurrentAudioDeviceType();

    // The page is rebuilt only when it is missing or the manager's type has changed; otherwise it
    // is refreshed in place.
    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != currentType)
    {
        audioDeviceSettingsCompType = currentType;
        audioDeviceSettingsComp = nullptr;

        // The page is built for the type the device manager runs; with no device open at all
        // it runs none, and the first type is offered.
        const auto& types = deviceManager.getAvailableDeviceTypes();
        AudioIODeviceType* type = types.isEmpty() ? nullptr : types.getFirst();

        for (auto* available : types)
            if (available->getTypeName() == currentType)
                type = available;

        // Remembered for the type box; it is empty when there are no types.
        shownTypeName = type != nullptr ? type->getTypeName() : String();

        if (type != nullptr)
        {
            KWAudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            auto panel = std::make_unique<KWAudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
            addAndMakeVisible (panel.get());
            // Given the full width before its first update, with a height of zero until it sets
            // its own.
            panel->setBounds (0, 0, getWidth(), 0);
            panel->updateAllControls();
            audioDeviceSettingsComp = std::move (panel);
        }
    }
    else if (auto* panel = dynamic_cast<KWAudioDeviceSettingsPanel*> (audioDeviceSettingsComp.get()))
    {
        panel->updateAllControls();
    }

    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText (shownTypeName, dontSendNotification);

    if (midiInputsList != nullptr)
    {
        midiInputsList->updateDevices();
        midiInputsList->updateContent();
        // Repainted even when the device count stays the same, because the tick states may have
        // changed.
        midiInputsList->repaint();
    }

    updateMidiOutputsList();
    // The device page's and lists' heights may have changed, so the whole stack is laid out again.
    resized();
}

} // namespace juce
