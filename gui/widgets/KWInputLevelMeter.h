#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** A small bar showing the level of a device manager's audio input, drawn by the
    look-and-feel's level meter. Reads the level every 50 ms and repaints only when it moved. */
class KWInputLevelMeter : public Component,
                          private Timer
{
public:
    explicit KWInputLevelMeter (AudioDeviceManager&);
    ~KWInputLevelMeter() override;

    void paint (Graphics&) override;

private:
    void timerCallback() override;

    AudioDeviceManager& manager;

    // Holding the level getter keeps the device manager measuring the input.
    AudioDeviceManager::LevelMeter::Ptr inputLevelGetter;
    double level = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWInputLevelMeter)
};

} // namespace juce
