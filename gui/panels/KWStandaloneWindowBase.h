#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

class KWStandalonePluginHolder;

/** What the shared code knows of the standalone program's main window: enough to find it
    among the desktop's windows and reach its plug-in holder.

    The window itself is built only into the standalone program. Its run-time type information
    lives here, in the shared code, so that the settings page can look for the window in every
    deliverable without the plug-ins depending on a class they do not contain. */
class KWStandaloneFilterWindowBase : public DocumentWindow
{
public:
    using DocumentWindow::DocumentWindow;
    ~KWStandaloneFilterWindowBase() override;

    /** The holder of the program's processor and devices; null once it is gone. */
    virtual KWStandalonePluginHolder* getPluginHolder() = 0;

    /** The first standalone main window among the desktop's top-level components, or null
        (always null in the plug-ins). */
    static KWStandaloneFilterWindowBase* findOnDesktop();

    /** The holder of the window found on the desktop, or null. */
    static KWStandalonePluginHolder* findPluginHolder();
};

} // namespace juce
