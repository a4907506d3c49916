/*
 * Draws a pill-shaped combo box with centred text and no arrow, plus its popup menu. drawComboBox
 * stores the box size in lastBox. getPopupMenuFont takes its height from that value, and both
 * drawPopupMenuItem and getIdealPopupMenuItemSize use that font. The menu therefore sizes its text
 * from the box painted most recently. positionComboBoxText spreads the label over the whole box.
 */
#include "KWListItemComboBoxLAF.h"

void KWListItemComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (KWColours::secondary));
}

void KWListItemComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool, bool isActive, bool isHighlighted, bool isTicked, bool,
                                               const juce::String& text, const juce::String&,
                                               const juce::Drawable*, const juce::Colour*)
{
    // The box's own text size, whatever the item height.
    drawCentredMenuItem (g, area, isActive, isHighlighted, isTicked, text, getPopupMenuFont());
}

juce::Font KWListItemComboBoxLAF::getPopupMenuFont()
{
    // A 30 px box gives 20.1 px menu text. Before any box is painted, lastBox is empty and the
    // height is 0.
    return getCustomFont (0.67f * lastBox.getHeight(), 0.1f);
}

void KWListItemComboBoxLAF::getIdealPopupMenuItemSize (const juce::String& text, bool, int standardMenuItemHeight,
                                                       int& idealWidth, int& idealHeight)
{
    getIdealMenuItemSize (getPopupMenuFont(), text, standardMenuItemHeight, idealWidth, idealHeight);
}

juce::Component* KWListItemComboBoxLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // The menu opens inside whichever parent component the caller put in the options, rather than
    // always on the desktop.
    return options.getParentComponent();
}

void KWListItemComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                          juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;

    if (outlineOnly)
    {
        // The outline is inset by its own stroke width, so the whole stroke stays inside the box;
        // a 25 px box gets a 1 px ring.
        const auto e = 0.04f * h;
        g.setColour (juce::Colour (KWColours::secondary));
        g.drawRoundedRectangle (e, e, juce::jmax (0.0f, w - 2.0f * e), juce::jmax (0.0f, h - 2.0f * e), 0.5f * h, e);
    }
    else
    {
        g.setColour (juce::Colour (darkFill ? KWColours::panelBackground : KWColours::secondary));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.5f * h);
    }

    // Stored after drawing, so a popup opened later uses this box's height.
    lastBox = { 0.0f, 0.0f, w, h };
}

void KWListItemComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto h = (float) box.getHeight();

    label.setColour (juce::Label::textColourId, juce::Colour (outlineOnly ? KWColours::white : KWColours::accent));
    // The outline style uses smaller text, 0.42 of the height against 0.67.
    label.setFont (getCustomFont ((outlineOnly ? 0.42f : 0.67f) * h, 0.1f));

    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);

    label.setBounds (box.getLocalBounds());
}
