#pragma once

#include "KWAudioDeviceSettingsPanel.h"

namespace juce
{

/** Chooses the audio device type, the output and input devices, their active channels, the
    sample rate, the buffer size, the MIDI inputs and the MIDI output of a device manager.

    Rebuilds its controls when the device manager changes and once a second (for MIDI devices
    plugged in or out), but never while one of its boxes has its menu open. Sets its own
    height in resized: the owner gives it a width and reads back the height, and reads it again
    each time it changes (after a rebuild for another device or device type, say), which the
    owner hears of through its childBoundsChanged. */
class KWAudioDeviceComponent : public Component,
                               private ChangeListener,
                               private Timer
{
public:
    KWAudioDeviceComponent (AudioDeviceManager& deviceManager,
                            int minInputChannels, int maxInputChannels,
                            int minOutputChannels, int maxOutputChannels,
                            bool showMidiInputOptions,
                            bool showMidiOutputSelector,
                            bool showChannelsAsStereoPairs,
                            bool hideAdvancedOptionsWithButton);
    ~KWAudioDeviceComponent() override;

    /** The height of one row of controls. */
    void setItemHeight (int itemHeight);
    int getItemHeight() const noexcept { return itemHeight; }

    /** Rebuilds every control from the device manager. */
    void updateAllControls();

    void paint (Graphics&) override;
    void resized() override;

    /** Lays out again when the device type's page changes its height by itself. */
    void childBoundsChanged (Component*) override;

    /** The text of the MIDI input list while there are no inputs. */
    static String getNoMidiInputsText();

    class MidiInputSelectorComponentListBox;

    AudioDeviceManager& deviceManager;

    std::unique_ptr<ComboBox> deviceTypeDropDown;
    std::unique_ptr<Label> deviceTypeDropDownLabel;
    std::unique_ptr<Component> audioDeviceSettingsComp;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<ComboBox> midiOutputsList;
    std::unique_ptr<Label> midiInputsLabel, midiOutputLabel;

private:
    void changeListenerCallback (ChangeBroadcaster*) override;
    void timerCallback() override;

    void updateDeviceType();
    void updateMidiOutput();
    void updateMidiOutputsList();
    bool isAnyMenuOpen() const;

    String audioDeviceSettingsCompType;

    /** The type the settings page shows; the running one, or the first while none runs. */
    String shownTypeName;
    int itemHeight = 24;
    bool isLayingOut = false;
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs;
    const bool hideAdvancedOptionsWithButton;
    Array<MidiDeviceInfo> currentMidiOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWAudioDeviceComponent)
};

//==============================================================================
/** The list of MIDI inputs, each with a tick box that enables it in the device manager. */
class KWAudioDeviceComponent::MidiInputSelectorComponentListBox : public ListBox,
                                                                  private ListBoxModel
{
public:
    MidiInputSelectorComponentListBox (AudioDeviceManager&, const String& noItemsText);

    /** Reads the list of MIDI inputs again. */
    void updateDevices();

    /** The height that shows every row, within two rows and the given maximum. */
    int getBestHeight (int preferredHeight);

    void paintOverChildren (Graphics&) override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void flipEnablement (int row);
    int getTickX() const { return getRowHeight(); }

    AudioDeviceManager& deviceManager;
    const String noItemsMessage;
    Array<MidiDeviceInfo> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
};

} // namespace juce
