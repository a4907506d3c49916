// The toolkit's own X11 declarations and the X functions it loads at run time; they stay in this
// file, away from the tests, whose names the X headers' macros would clash with.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 // How a host's run loop hands the toolkit what comes in on its connections.
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace testing_support
{
void handleWaitingDisplayInput()
{
   #if JUCE_LINUX || JUCE_BSD
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
   #endif
}
} // namespace testing_support
