/*
 * Finds the standalone main window by testing each top-level desktop component's run-time type;
 * the window base's virtual accessors are implemented by subclasses.
 */
#include "KWStandaloneWindowBase.h"

namespace juce
{

KWStandaloneFilterWindowBase::~KWStandaloneFilterWindowBase() = default;

KWStandaloneFilterWindowBase* KWStandaloneFilterWindowBase::findOnDesktop()
{
    auto& desktop = Desktop::getInstance();

    // Returns the first match in the desktop's order of components.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<KWStandaloneFilterWindowBase*> (desktop.getComponent (i)))
            return window;

    return nullptr;
}

} // namespace juce
