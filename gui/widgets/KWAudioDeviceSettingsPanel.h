#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

class KWInputLevelMeter;

/** What a device settings page is built for: the device manager and the channel limits. */
struct KWAudioDeviceSetupDetails
{
    AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = false;
};

/** The settings of one audio device type: output and input device, test tone, input level,
    active channels, sample rate, buffer size and the device's own control panel. Sets its own
    height to fit what it shows. */
class KWAudioDeviceSettingsPanel : public Component,
                                   private ChangeListener
{
public:
    KWAudioDeviceSettingsPanel (AudioIODeviceType& type,
                                const KWAudioDeviceSetupDetails& details,
                                bool hideAdvancedOptionsWithButton);
    ~KWAudioDeviceSettingsPanel() override;

    void paint (Graphics&) override;
    void resized() override;

    /** Rebuilds every control from the device manager's current device. */
    void updateAllControls();

    /** The text of the device boxes' entry for no device. */
    static String getNoDeviceString();

    class ChannelSelectorListBox;

    std::unique_ptr<ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
                           inputChanLabel, outputChanLabel;
    std::unique_ptr<TextButton> testButton;
    std::unique_ptr<KWInputLevelMeter> inputLevelMeter;
    std::unique_ptr<TextButton> showUIButton, showAdvancedSettingsButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

private:
    void changeListenerCallback (ChangeBroadcaster*) override;

    void updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize);
    void showCorrectDeviceName (ComboBox* box, bool isInput);
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateControlPanelButton();
    void updateResetButton();
    void updateSampleRateComboBox (AudioIODevice*);
    void updateBufferSizeComboBox (AudioIODevice*);
    void updateChannelLists (AudioIODevice*);
    void addNamesToDeviceBox (ComboBox&, bool isInputs);
    void showDeviceControlPanel();
    void resetDevice();
    int getItemHeight() const;

    AudioIODeviceType& type;
    const KWAudioDeviceSetupDetails setup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWAudioDeviceSettingsPanel)
};

//==============================================================================
/** The list of a device's input or output channels, each with a tick box that enables it. */
class KWAudioDeviceSettingsPanel::ChannelSelectorListBox : public ListBox,
                                                           private ListBoxModel
{
public:
    enum BoxType { audioInputType, audioOutputType };

    ChannelSelectorListBox (const KWAudioDeviceSetupDetails&, BoxType, const String& noItemsText);

    /** Reads the channel names of the current device again. */
    void refresh();

    /** The height that shows every row, within two rows and the given maximum. */
    int getBestHeight (int maxHeight);

    void paintOverChildren (Graphics&) override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void flipEnablement (int row);
    int getTickX() const { return getRowHeight(); }
    static void flipBit (BigInteger& chans, int index, int minNumber, int maxNumber);

    const KWAudioDeviceSetupDetails setup;
    const BoxType type;
    const String noItemsMessage;
    StringArray items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};

/** Draws a device-list row's name the way both device lists show it: 0.6 of the row height,
    dimmed while the entry is off, cut with an ellipsis when it does not fit. */
void kwDrawDeviceListRowText (Graphics&, const ListBox&, const String& text, int x, int width, int height, bool enabled);

/** Sizes a label attached to a control again, once the control has its place: a look whose
    label font follows the label's height otherwise leaves the label as wide as its text was
    in the font of its previous height. */
void kwRefitAttachedLabel (Label*);

} // namespace juce
