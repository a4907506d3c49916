#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Keeps the message thread still while a host thread builds or tears down the model.

    The steps of the model are JUCE components, and JUCE delivers some of their messages
    asynchronously (a slider's value, a label's text). On Linux a plug-in's message thread is
    often a thread of its own, separate from the host thread that creates and deletes the
    plug-in; without this the two would meet inside the same components. On the message thread
    itself, or when there is no message manager, it does nothing. */
class KWMessageThreadGuard
{
public:
    /** Takes the message-manager lock at once when called off the message thread. */
    KWMessageThreadGuard() { acquire(); }

    void acquire()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (lock.has_value() || messageManager == nullptr || messageManager->isThisTheMessageThread())
            return;

        lock.emplace();
    }

    void release() { lock.reset(); }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (KWMessageThreadGuard)
};
