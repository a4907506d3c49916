#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

class KWMessageQueue;

/** Carries a model component's GUI work (repaint, visibility, enabling, slider value) to the
    message thread without the caller ever waiting.

    The model data itself lives in atomics that the caller changes at once; what is left is
    work that only the message thread may do. Called on the message thread, the work runs at
    once. Called from any other thread (the audio callback, a host's state thread), the
    requested bits are merged into one pending set and a single delivery is posted; the
    delivery reads the component's atomics as they are then, so several quick changes cost
    one update that shows the latest values. A delivery still queued when its owner is
    destroyed is dropped.

    Inside a processor the deliveries go through the processor's KWMessageQueue (lock-free,
    no allocation, in one order with the model's notifications); a component used on its own
    posts through the message manager.

    The owner constructs this last among its members, so that it is destroyed first. */
class KWComponentUpdate : private juce::AsyncUpdater
{
public:
    using Apply = std::function<void (std::uint32_t bits)>;

    explicit KWComponentUpdate (Apply applyFunction);
    ~KWComponentUpdate() override;

    /** Posts through this queue from now on. Set it before any request is made. */
    void useMessageQueue (KWMessageQueue* queueToUse) noexcept { queue = queueToUse; }

    /** Runs the work named by bits now on the message thread, or posts it from elsewhere. */
    void request (std::uint32_t bits);

    /** Runs whatever is still pending. Message thread only. */
    void flush();

    /** True when work requested from another thread has not run yet. */
    bool isPending() const noexcept { return pending.load() != 0; }

private:
    void handleAsyncUpdate() override;
    void deliver();

    Apply apply;
    KWMessageQueue* queue = nullptr;
    std::atomic<std::uint32_t> pending { 0 };
    std::atomic<bool> posted { false };

    JUCE_DECLARE_NON_COPYABLE (KWComponentUpdate)
};
