#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Helpers that the panels share for their proportional layout and their image buttons. */
namespace KWPanelGeometry
{
/** p per cent of a length, computed in single precision and truncated. */
inline int percentOf (int length, float p) noexcept
{
    return (int) ((float) length * p * 0.01f);
}

/** Gives a drawable button its images (copies): normal, shown while held down, and shown while
    on. A missing image falls back to the framework's choice. */
inline void setButtonImages (juce::DrawableButton& button, const juce::Drawable* normal,
                             const juce::Drawable* down, const juce::Drawable* on)
{
    button.setImages (normal, nullptr, down, nullptr, on);
}

/** Sets a button's edge indent, repainting and laying it out again only when it changes. */
inline void setEdgeIndent (juce::DrawableButton& button, int indent)
{
    if (button.getEdgeIndent() != indent)
        button.setEdgeIndent (indent);
}

/** The bounds of a descendant in the coordinates of one of its ancestors. */
inline juce::Rectangle<int> boundsIn (const juce::Component& ancestor, const juce::Component& c)
{
    return ancestor.getLocalArea (c.getParentComponent(), c.getBounds());
}
} // namespace KWPanelGeometry
