/*
 * Draws the note-value combo box and the popup menu it opens. drawComboBox records the text part
 * of the box it paints in lastBox, and getPopupMenuFont derives the menu's font height from that
 * rectangle, so the box must be painted before its menu opens. Until then lastBox is empty and the
 * menu font height is zero. The label's font and bounds are set separately in
 * positionComboBoxText, from the box's own size.
 */
#include "KWQuantizationComboLAF.h"

void KWQuantizationComboLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (KWColours::secondary));
}

void KWQuantizationComboLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool, bool isActive, bool isHighlighted, bool isTicked, bool,
                                                const juce::String& text, const juce::String&,
                                                const juce::Drawable*, const juce::Colour*)
{
    // The item font is 0.39 of the item's inner height, replacing the height that getPopupMenuFont
    // took from lastBox.
    drawCentredMenuItem (g, area, isActive, isHighlighted, isTicked, text,
                         getPopupMenuFont().withHeight (0.39f * (float) menuItemInnerArea (area).getHeight()));
}

juce::Font KWQuantizationComboLAF::getPopupMenuFont()
{
    // Takes 0.39 of the painted text area's height, so a 40 px box gives a 15.6 px menu font.
    return getCustomFont (0.39f * lastBox.getHeight(), 0.1f);
}

void KWQuantizationComboLAF::getIdealPopupMenuItemSize (const juce::String& text, bool, int standardMenuItemHeight,
                                                        int& idealWidth, int& idealHeight)
{
    getIdealMenuItemSize (getPopupMenuFont(), text, standardMenuItemHeight, idealWidth, idealHeight);
}

juce::Component* KWQuantizationComboLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Opens the menu inside the parent component named in the options, when one is given.
    return options.getParentComponent();
}

void KWQuantizationComboLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                           juce::ComboBox& box)
{
    drawBox (g, { 0, 0, width, height }, false, false);

    // d is the chevron's share of the width, 40%. For a 100 px box d is 40.
    const auto d = juce::jmin (width, (int) (0.40f * (float) width));
    // The chevron is centred in the last d pixels: 100 + 20 - 40 = 80.
    drawChevron (g, (float) (width + d / 2 - d), (float) (height / 2), (float) height,
                 juce::Colour (box.isPopupActive() ? KWColours::accent : KWColours::secondary));

    // Keeps the 60 px text part for getPopupMenuFont.
    lastBox = { 0.0f, 0.0f, (float) (width - d), (float) height };
}

void KWQuantizationComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    // The label starts 25% in and ends before a 40% chevron share of what remains. For w = 100:
    // left 25, rest 75 - 30 = 45.
    const auto left = juce::jmin (w, (int) (0.25f * (float) w));
    auto rest = w - left;
    rest -= juce::jmin (rest, (int) (0.40f * (float) rest));

    // Sized for the widest note value, so that every value shows at one size.
    auto font = getCustomFont (0.39f * (float) h, 0.1f);
    const auto textWidth = (float) (rest - label.getBorderSize().getLeftAndRight());

    for (int i = 0; i < box.getNumItems(); ++i)
        font = fontFittingWidth (font, box.getItemText (i), textWidth);

    label.setColour (juce::Label::textColourId, juce::Colour (KWColours::accent));
    label.setFont (font);
    label.setBounds (left, (int) (0.05f * (float) h), rest, h);
}
