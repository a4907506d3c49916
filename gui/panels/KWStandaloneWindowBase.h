#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

class KWStandalonePluginHolder;

/** What the shared code knows of the standalone program's main window: enough to find it
    among the desktop's windows and reach the devices the program plays on.

    The window itself is built only into the standalone program. Its run-time type information
    lives here, in the shared code, so that the settings page can look for the window in every
    deliverable without the plug-ins depending on a class they do not contain. The shared code
    never sees the holder's class: it reaches the shell through this class's virtual functions
    only. */
class KWStandaloneFilterWindowBase : public DocumentWindow
{
public:
    using DocumentWindow::DocumentWindow;
    ~KWStandaloneFilterWindowBase() override;

    /** The holder of the program's processor and devices; null once it is gone. */
    virtual KWStandalonePluginHolder* getPluginHolder() = 0;

    /** The device manager the program plays on; null once the holder is gone. */
    virtual AudioDeviceManager* getDeviceManager() = 0;

    /** The first standalone main window among the desktop's top-level components, or null
        (always null in the plug-ins). */
    static KWStandaloneFilterWindowBase* findOnDesktop();
};

} // namespace juce
