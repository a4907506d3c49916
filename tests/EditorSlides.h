#pragma once

#include "KWEditor.h"
#include "TestMessageLoop.h"

namespace testing_support
{
/** Runs the message loop until the editor and every overlay of it have stopped sliding, then
    what the message thread has waiting: the animator tells of a slide's end asynchronously, and
    the mask goes when it has. Returns false if that did not come within the deadlines. */
inline bool slidesFinished (KWEditor& editor)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    const auto ended = runMessageLoopUntil ([&]
    {
        for (auto* child : editor.getChildren())
            if (animator.isAnimating (child))
                return false;

        return ! animator.isAnimating (&editor);
    });

    return ended && runPendingMessages();
}
} // namespace testing_support
