#include "KWStandalonePluginHolder.h"
#include "KWEditor.h"
#include "KWProcessor.h"

namespace juce
{

namespace
{
    constexpr double defaultSampleRate = 44100.0;
    constexpr int defaultBlockSize = 512;

    // The silence and the mono input are made at least this long, so that a device delivering
    // a block longer than the buffer size it announced still gets them rather than its input.
    constexpr int minimumSilenceLength = 8192;
}

KWStandalonePluginHolder::KWStandalonePluginHolder (PropertySet* settingsToUse,
                                                    bool takeOwnershipOfSettings,
                                                    const String& preferredDefaultDeviceName,
                                                    const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                    const Array<PluginInOuts>& channels,
                                                    bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      shouldMuteInput (var (true)),
      preferredDefaultDeviceNameToUse (preferredDefaultDeviceName),
      preferredSetup (preferredSetupOptions != nullptr
                          ? std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions)
                          : nullptr),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    shouldMuteInput.addListener (this);

    createPlugin();

    const auto inChannels = getNumInputChannels();
    const auto outChannels = getNumOutputChannels();
    processorHasPotentialFeedbackLoop = inChannels > 0 && outChannels > 0;

    init (inChannels > 0, preferredDefaultDeviceName);
}

KWStandalonePluginHolder::~KWStandalonePluginHolder()
{
    stopTimer();

    deletePlugin();
    saveAudioDeviceState();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
    shouldMuteInput.removeListener (this);
}

//==============================================================================
void KWStandalonePluginHolder::createPlugin()
{
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

    jassert (processor != nullptr);

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (defaultSampleRate, defaultBlockSize);

    // Listening before the state is restored, so the restored input-mono setting counts too.
    if (auto* gate = dynamic_cast<KWProcessor*> (processor.get()))
    {
        volume = gate->volume;
        volume->addListener (this);
        inputMono.store (volume->inputMono.load(), std::memory_order_relaxed);
    }
}

void KWStandalonePluginHolder::deletePlugin()
{
    stopPlaying();

    if (volume != nullptr)
    {
        volume->removeListener (this);
        volume = nullptr;
    }

    inputMono.store (false, std::memory_order_relaxed);
    processor = nullptr;
}

void KWStandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

int KWStandalonePluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                          : channelConfiguration[0].numIns;
}

int KWStandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels()
                                          : channelConfiguration[0].numOuts;
}

//==============================================================================
void KWStandalonePluginHolder::init (bool enableAudioInput, const String& preferredDefaultDeviceName)
{
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, preferredSetup.get());
    restorePluginState();

    player.setProcessor (processor.get());

    if (autoOpenMidiDevices)
        startTimer (500);
}

void KWStandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput,
                                                       const String& preferredDefaultDeviceName,
                                                       const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = settings->getXmlValue ("audioSetup");

        // A foreign element would be taken for a device setup with every field missing.
        if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
            savedState = nullptr;

        // A damaged flag must not unmute: the input starts muted against feedback.
        setInputMuted (readBool (*settings, "shouldMuteInput", true));
    }

    const auto totalInChannels = getNumInputChannels();
    const auto totalOutChannels = getNumOutputChannels();

    if (savedState != nullptr)
        nameDefaultDevicesIfNoneStored (*savedState, enableAudioInput && totalInChannels > 0, totalOutChannels > 0);

    // The error text is not shown here: the settings page shows device errors.
    deviceManager.initialise (enableAudioInput ? totalInChannels : 0,
                              totalOutChannels,
                              savedState.get(),
                              true,
                              preferredDefaultDeviceName,
                              preferredSetupOptions);
}

void KWStandalonePluginHolder::nameDefaultDevicesIfNoneStored (XmlElement& setup, bool withInput, bool withOutput)
{
    // A type stored without devices (JACK chosen while its server was not running, say) would
    // open no device at all, even once the type has devices again: the device manager takes
    // the empty names as a choice of none.
    for (const auto* key : { "audioDeviceName", "audioInputDeviceName", "audioOutputDeviceName" })
        if (setup.getStringAttribute (key).isNotEmpty())
            return;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != setup.getStringAttribute ("deviceType"))
            continue;

        // A type without devices now names none, and stays as it was stored.
        const auto defaultDevice = [type] (bool isInput)
        {
            return type->getDeviceNames (isInput)[jmax (0, type->getDefaultDeviceIndex (isInput))];
        };

        if (withInput)
            setup.setAttribute ("audioInputDeviceName", defaultDevice (true));

        if (withOutput)
            setup.setAttribute ("audioOutputDeviceName", defaultDevice (false));

        return;
    }
}

bool KWStandalonePluginHolder::readBool (const PropertySet& set, StringRef key, bool defaultValue)
{
    const auto text = set.getValue (key).trim();

    if (text.equalsIgnoreCase ("true"))
        return true;

    if (text.equalsIgnoreCase ("false"))
        return false;

    if (text.isNotEmpty() && text.containsOnly ("-0123456789"))
        return text.getIntValue() != 0;

    return defaultValue;
}

int KWStandalonePluginHolder::readInt (const PropertySet& set, StringRef key, int defaultValue)
{
    const auto text = set.getValue (key).trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return defaultValue;

    return text.getIntValue();
}

void KWStandalonePluginHolder::restorePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock data;

    if (data.fromBase64Encoding (settings->getValue (stateKey)) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void KWStandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    auto xml = deviceManager.createStateXml();
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
}

void KWStandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    // The program saves as it quits, with its editor still open: one closed while it collapses
    // or expands opens next at the size it was heading for, as it would after closing first.
    if (auto* editor = dynamic_cast<KWEditor*> (processor->getActiveEditor()))
        editor->storeSizeHeadingFor();

    MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue (stateKey, data.toBase64Encoding());
}

void KWStandalonePluginHolder::setInputMuted (bool shouldMute)
{
    inputMuted.store (shouldMute, std::memory_order_relaxed);
    shouldMuteInput = shouldMute;
}

void KWStandalonePluginHolder::valueChanged (Value& value)
{
    // Whoever sets the value, the audio thread follows it.
    if (value.refersToSameSourceAs (shouldMuteInput))
        inputMuted.store ((bool) shouldMuteInput.getValue(), std::memory_order_relaxed);
}

void KWStandalonePluginHolder::inputMonoChanged (bool shouldBeMono)
{
    inputMono.store (shouldBeMono, std::memory_order_relaxed);
}

//==============================================================================
void KWStandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    const auto activeInputs = device->getActiveInputChannels().countNumberOfSetBits();
    emptyBuffer.setSize (activeInputs, jmax (device->getCurrentBufferSizeSamples(), minimumSilenceLength));
    emptyBuffer.clear();
    monoBuffer.setSize (activeInputs, emptyBuffer.getNumSamples());
    monoBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void KWStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                 int numInputChannels,
                                                                 float* const* outputChannelData,
                                                                 int numOutputChannels,
                                                                 int numSamples,
                                                                 const AudioIODeviceCallbackContext& context)
{
    if (inputMuted.load (std::memory_order_relaxed) && numInputChannels > 0)
    {
        if (numInputChannels > emptyBuffer.getNumChannels() || numSamples > emptyBuffer.getNumSamples())
        {
            // More input than the device announced: never let it through unmuted.
            for (int i = 0; i < numOutputChannels; ++i)
                if (outputChannelData[i] != nullptr)
                    FloatVectorOperations::clear (outputChannelData[i], numSamples);

            return;
        }

        emptyBuffer.clear();
        player.audioDeviceIOCallbackWithContext (emptyBuffer.getArrayOfReadPointers(), numInputChannels,
                                                 outputChannelData, numOutputChannels, numSamples, context);
        return;
    }

    // A single channel has nothing to sum; more input than the device announced passes as it is.
    if (inputMono.load (std::memory_order_relaxed) && numInputChannels > 1
        && numInputChannels <= monoBuffer.getNumChannels() && numSamples <= monoBuffer.getNumSamples())
    {
        sumInputToMono (inputChannelData, numInputChannels, numSamples);
        player.audioDeviceIOCallbackWithContext (monoBuffer.getArrayOfReadPointers(), numInputChannels,
                                                 outputChannelData, numOutputChannels, numSamples, context);
        return;
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                             outputChannelData, numOutputChannels, numSamples, context);
}

void KWStandalonePluginHolder::sumInputToMono (const float* const* inputChannelData,
                                               int numInputChannels, int numSamples) noexcept
{
    auto* mono = monoBuffer.getWritePointer (0);
    FloatVectorOperations::clear (mono, numSamples);

    for (int ch = 0; ch < numInputChannels; ++ch)
        if (inputChannelData[ch] != nullptr)
            FloatVectorOperations::add (mono, inputChannelData[ch], numSamples);

    // The mean rather than the sum: a sound in the centre keeps its level.
    FloatVectorOperations::multiply (mono, 1.0f / (float) numInputChannels, numSamples);

    for (int ch = 1; ch < numInputChannels; ++ch)
        FloatVectorOperations::copy (monoBuffer.getWritePointer (ch), mono, numSamples);
}

void KWStandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    monoBuffer.setSize (0, 0);
}

//==============================================================================
void KWStandalonePluginHolder::timerCallback()
{
    // Only runs when the MIDI inputs are to be opened automatically: enables every input that
    // is not enabled yet.
    for (const auto& input : MidiInput::getAvailableDevices())
        if (! deviceManager.isMidiInputDeviceEnabled (input.identifier))
            deviceManager.setMidiInputDeviceEnabled (input.identifier, true);
}

} // namespace juce
