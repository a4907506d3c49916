#include "KWComponentUpdate.h"
#include "KWMessageQueue.h"

KWComponentUpdate::KWComponentUpdate (Apply applyFunction)
    : apply (std::move (applyFunction))
{
}

KWComponentUpdate::~KWComponentUpdate()
{
    if (queue != nullptr)
        queue->cancel (this);

    cancelPendingUpdate();
}

void KWComponentUpdate::request (std::uint32_t bits)
{
    if (bits == 0)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Anything posted earlier is folded in, so the component never shows an older state
        // after a newer one.
        apply (bits | pending.exchange (0));
        return;
    }

    pending.fetch_or (bits);

    // One delivery at a time; requests made before it runs ride along with it.
    if (posted.exchange (true))
        return;

    if (queue != nullptr)
    {
        // A full ring drops the post; the bits stay pending and the next request posts again.
        if (! queue->post (this, [this] { deliver(); }))
            posted = false;
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void KWComponentUpdate::flush()
{
    if (auto bits = pending.exchange (0))
        apply (bits);
}

void KWComponentUpdate::deliver()
{
    // Cleared first: a request racing with this delivery either lands in the exchange below or
    // posts a delivery of its own.
    posted = false;
    flush();
}

void KWComponentUpdate::handleAsyncUpdate()
{
    deliver();
}
