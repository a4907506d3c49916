#include "KWComponentUpdate.h"

KWComponentUpdate::KWComponentUpdate (Apply applyFunction)
    : apply (std::move (applyFunction))
{
}

KWComponentUpdate::~KWComponentUpdate()
{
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

    // Only the request that finds nothing pending posts; later ones ride along with it.
    if (pending.fetch_or (bits) == 0)
        triggerAsyncUpdate();
}

void KWComponentUpdate::flush()
{
    if (auto bits = pending.exchange (0))
        apply (bits);
}

void KWComponentUpdate::handleAsyncUpdate()
{
    flush();
}
