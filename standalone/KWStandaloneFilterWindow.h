#pragma once

#include "KWStandalonePluginHolder.h"
#include "KWStandaloneWindowBase.h"

namespace juce
{

/** The standalone program's main window: owns the plug-in holder, shows the processor's editor
    and, while the audio input is muted, a bar above it whose button unmutes the input. Its
    title bar has the minimise and close buttons only. It remembers its position in the
    settings file ("windowX", "windowY"). */
class KWStandaloneFilterWindow : public KWStandaloneFilterWindowBase
{
public:
    KWStandaloneFilterWindow (const String& title,
                              Colour backgroundColour,
                              PropertySet* settingsToUse,
                              bool takeOwnershipOfSettings,
                              const String& preferredDefaultDeviceName = String(),
                              const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                              const Array<KWStandalonePluginHolder::PluginInOuts>& constrainToConfiguration = {},
                              bool autoOpenMidiDevices = false);

    /** Stores the position, stops playing, deletes the editor, then the holder. */
    ~KWStandaloneFilterWindow() override;

    void resized() override;
    void moved() override;

    /** Stores the processor state and quits the program. */
    void closeButtonPressed() override;

    KWStandalonePluginHolder* getPluginHolder() override { return pluginHolder.get(); }

    AudioDeviceManager* getDeviceManager() override
    {
        return pluginHolder != nullptr ? &pluginHolder->deviceManager : nullptr;
    }

    /** The height of the bar shown above the editor while the input is muted. */
    static constexpr int notificationHeight = 30;

    /** The value a missing stored coordinate reads as; either one at this value centres the
        window. */
    static constexpr int unsetPosition = -100;

    std::unique_ptr<KWStandalonePluginHolder> pluginHolder;

private:
    class MainContentComponent;
    class XEventWake;

    std::unique_ptr<XEventWake> xEventWake;

    /** Keeps the whole window within the work area of its display: an editor larger than the
        area allows is made smaller (keeping its shape), the window is moved inside, and the
        editor's corner can then drag it out to the area's right and bottom edges, no further. */
    void keepWithinWorkArea();

    /** Moves the window, whether the user drags it or a stored position is restored, only
        where it lies wholly within the work area. */
    ComponentBoundsConstrainer workAreaConstrainer;

    /** The largest size the editor allows itself, before the work area limits it. */
    Point<int> editorMaximum;

    bool keepingWithinWorkArea = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWStandaloneFilterWindow)
};

} // namespace juce
