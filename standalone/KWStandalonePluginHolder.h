#pragma once

#include "KWVolume.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace juce
{

/** Holds the standalone program's one processor for the whole run, the audio and MIDI devices
    it plays on and the settings file its state and devices are kept in.

    The audio input starts muted, against a feedback loop from the speakers into the
    microphone; while it is muted the processor gets silence in place of the device input,
    and MIDI keeps flowing both ways.

    While the model's input-mono setting is on (the settings page's MONO/STEREO switch), a
    stereo input reaches the processor summed to mono: every channel carries the mean of the
    device's input channels. The plug-ins leave that to their host. */
class KWStandalonePluginHolder : private AudioIODeviceCallback,
                                 private Timer,
                                 private Value::Listener,
                                 private KWVolume::Listener
{
public:
    /** One input and one output count, as a channel configuration entry. */
    struct PluginInOuts { short numIns, numOuts; };

    /** Builds the processor, opens the devices saved in the settings (or the default ones)
        and restores the processor state saved under "gateState". */
    KWStandalonePluginHolder (PropertySet* settingsToUse,
                              bool takeOwnershipOfSettings = true,
                              const String& preferredDefaultDeviceName = String(),
                              const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                              const Array<PluginInOuts>& channels = Array<PluginInOuts>(),
                              bool shouldAutoOpenMidiDevices = false);

    /** Deletes the processor, then stores the device state and the mute flag. */
    ~KWStandalonePluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    /** Detaches the processor from the devices: no block reaches it afterwards. */
    void stopPlaying();

    /** Writes "audioSetup" and "shouldMuteInput". */
    void saveAudioDeviceState();

    /** Reads "audioSetup" and "shouldMuteInput" and opens the devices. A stored setup that
        names a device type but no device opens that type's default devices, with the rest of
        the stored setup. */
    void reloadAudioDeviceState (bool enableAudioInput,
                                 const String& preferredDefaultDeviceName,
                                 const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    /** Writes the processor's state chunk under "gateState", with the size an open editor is
        collapsing or expanding to. */
    void savePluginState();

    /** Whether the audio callback currently replaces the device input with silence. */
    bool isInputMuted() const noexcept { return inputMuted.load (std::memory_order_relaxed); }

    /** Mutes or unmutes the input from the next block on; the value's listeners hear of it
        asynchronously. */
    void setInputMuted (bool shouldMute);

    /** Whether the audio callback sums the device input to mono, following the model. */
    bool isInputSummedToMono() const noexcept { return inputMono.load (std::memory_order_relaxed); }

    //==============================================================================
    OptionalScopedPointer<PropertySet> settings;
    std::unique_ptr<AudioProcessor> processor;
    AudioDeviceManager deviceManager;
    AudioProcessorPlayer player;
    Array<PluginInOuts> channelConfiguration;

    /** Set when the processor has both inputs and outputs, so the speakers could feed back
        into the microphone; only then does the window offer to unmute. */
    bool processorHasPotentialFeedbackLoop = true;

    /** Whether the input is muted, for the window (it listens to this value). */
    Value shouldMuteInput;

    /** The silence handed to the processor in place of the device input while muted. */
    AudioBuffer<float> emptyBuffer;

    /** The input summed to mono, on every channel, handed to the processor in place of the
        device input while input mono is on; sized before the device starts. */
    AudioBuffer<float> monoBuffer;

    /** A boolean or integer of the settings file; a missing or damaged value (anything but a
        plain number, "true" or "false") reads as the default. */
    static bool readBool (const PropertySet&, StringRef key, bool defaultValue);
    static int readInt (const PropertySet&, StringRef key, int defaultValue);

    /** The key the processor state is kept under in the settings file. */
    static constexpr const char* stateKey = "gateState";

    /** The audio callbacks; public so that a test can drive the holder like a device does. */
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    void init (bool enableAudioInput, const String& preferredDefaultDeviceName);

    /** Names the default devices of the setup's type in a setup that names none. */
    void nameDefaultDevicesIfNoneStored (XmlElement& setup, bool withInput, bool withOutput);

    void restorePluginState();
    void timerCallback() override;
    void valueChanged (Value&) override;
    void inputMonoChanged (bool) override;

    /** Fills monoBuffer with the mean of the input channels; the caller checked its size. */
    void sumInputToMono (const float* const* inputChannelData, int numInputChannels, int numSamples) noexcept;

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    String preferredDefaultDeviceNameToUse;
    std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> preferredSetup;
    bool autoOpenMidiDevices = false;

    /** The mute flag as the audio thread reads it: the value itself is not thread-safe. */
    std::atomic<bool> inputMuted { true };

    /** The model's mix settings while the processor lives, listened to for input mono. */
    KWVolume* volume = nullptr;

    /** The input-mono flag as the audio thread reads it: a copy of the model's, kept by the
        listener on the message thread, so the callback never touches the processor's model
        (which goes away while the device may still call). */
    std::atomic<bool> inputMono { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWStandalonePluginHolder)
};

} // namespace juce
