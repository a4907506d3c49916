/*
 * Stands in for a sound card in tests. The device type makes a device for each name it lists, and
 * gives each one a copy of its options; the device named as failing gets an open error as well.
 * open records at most two input and two output channels, the rate and the buffer size. start
 * prepares the callback and, when the options ask for it, starts a thread that feeds the callback
 * blocks until stop. stop joins that thread before it tells the callback that playing has stopped.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <thread>

/** A sound card that is not there: two inputs and two outputs, the rates and buffer sizes it is
    given, and, when asked, a thread of its own that calls the callback like a real device. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    // Settings that the type copies into every device it creates, so tests shape rates, failures
    // and threading without subclassing.
    struct Options
    {
        juce::Array<double> rates { 44100.0, 48000.0 };
        double openRate = 0.0;           // the rate it really runs at; 0: the one asked for
        juce::String openError;          // a device that refuses to open says this
        // When false, no blocks arrive on their own and the test calls the callback itself.
        bool runsThread = false;
    };

    FakeAudioDevice (const juce::String& deviceName, const juce::String& deviceTypeName, Options o)
        : AudioIODevice (deviceName, deviceTypeName), options (std::move (o)) {}

    // Stopping here joins a running thread before the members it reads are destroyed.
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out L", "Out R" }; }
    juce::StringArray getInputChannelNames() override { return { "In L", "In R" }; }
    juce::Array<double> getAvailableSampleRates() override { return options.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
    {
        // A set error fails every open before any state changes, so isOpen stays false.
        if (options.openError.isNotEmpty())
            return options.openError;

        inputs = ins;
        // Only channels 0 and 1 exist: a requested mask of 7 keeps 3, so two channels count as
        // active.
        inputs.setRange (2, 254, false);
        outputs = outs;
        outputs.setRange (2, 254, false);
        // Rate order: forced openRate, then the requested rate, then 44100. An openRate of 22050
        // with 48000 requested gives 22050, even when that rate is missing from the list.
        sampleRate = options.openRate > 0 ? options.openRate : (rate > 0 ? rate : 44100.0);
        bufferSize = size > 0 ? size : 512;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        // A second start first ends the previous run, so the old callback hears audioDeviceStopped
        // before it is replaced.
        stop();
        callback = cb;
        // The callback is prepared before playing is set and before any thread exists, so no block
        // comes before aboutToStart.
        cb->audioDeviceAboutToStart (this);
        playing = true;

        if (options.runsThread)
            thread = std::thread ([this] { run(); });
    }

    void stop() override
    {
        // The exchange lets only the first stop after a start do the work; a repeated stop, or one
        // with no start, returns at once.
        if (! playing.exchange (false))
            return;

        // Joining first means no block reaches the callback after audioDeviceStopped.
        if (thread.joinable())
            thread.join();

        if (callback != nullptr)
            callback->audioDeviceStopped();

        callback = nullptr;
    }

    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Counted by the device thread; tests wait for it to pass a number to know blocks are flowing.
    std::atomic<int> blocksPlayed { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> in (2, bufferSize), out (2, bufferSize);

        while (playing)
        {
            in.clear();
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), inputs.countNumberOfSetBits(),
                                                        out.getArrayOfWritePointers(), outputs.countNumberOfSetBits(),
                                                        bufferSize, {});
            ++blocksPlayed;
            // 200 µs per block is far quicker than real time, where 512 samples at 44100 Hz take
            // about 11.6 ms.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    Options options;
    juce::BigInteger inputs, outputs;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    bool opened = false;
    std::atomic<bool> playing { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
};

/** A device type with the fake devices it is given the names of. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (const juce::String& deviceTypeName, juce::StringArray names, FakeAudioDevice::Options o = {})
        : AudioIODeviceType (deviceTypeName), deviceNames (std::move (names)), options (std::move (o)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return deviceNames; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? deviceNames.indexOf (device->getName()) : -1;
    }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // The output name wins, and the input name is used only when the output name is empty.
        const auto name = outputName.isNotEmpty() ? outputName : inputName;

        if (! deviceNames.contains (name))
            return nullptr;

        // A copy, so the open error set below reaches only this one device.
        auto deviceOptions = options;

        if (! failingDevice.isEmpty() && name == failingDevice)
            deviceOptions.openError = "The fake device is busy";

        // The caller owns the new device.
        return new FakeAudioDevice (name, getTypeName(), deviceOptions);
    }

    /** The device of this name refuses to open. */
    juce::String failingDevice;

private:
    juce::StringArray deviceNames;
    FakeAudioDevice::Options options;
};
