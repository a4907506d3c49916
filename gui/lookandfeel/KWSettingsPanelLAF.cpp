/*
 * Supplies the settings page's look: pill buttons, dot tick boxes, combo boxes with their menus,
 * labels and a block level meter. positionComboBoxText stores the box size in lastBox, and
 * getPopupMenuFont, together with the menu item and header drawing, derives its font size from it.
 * Layout must therefore run before a menu opens, and the last box laid out sets the size for all
 * of them.
 */
#include "KWSettingsPanelLAF.h"

#include <cmath>

KWSettingsPanelLAF::KWSettingsPanelLAF()
{
    // The device lists sit straight on the panel.
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
}

void KWSettingsPanelLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The pill is inset by 5% of the height on every side. For h = 40, c is 2, the inner pill is
    // 36 high with radius 18, and the outline is 1.44 px thick.
    const auto c = (int) (0.05f * (float) h);
    const auto inner = juce::Rectangle<int> (c, c, juce::jmax (0, w - 2 * c), juce::jmax (0, h - 2 * c)).toFloat();
    const auto radius = 0.5f * inner.getHeight();

    // The body is filled green only while pressed; otherwise it shows just the outline.
    g.setColour (shouldDrawButtonAsDown ? juce::Colour (KWColours::accent) : juce::Colours::transparentBlack);
    g.fillRoundedRectangle (inner, radius);

    g.setColour (juce::Colour (KWColours::accent));
    g.drawRoundedRectangle (inner, radius, 0.04f * inner.getHeight());
}

void KWSettingsPanelLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Text is white in every state; only the background reacts to pressing.
    g.setFont (fontFittingWidth (textButtonFont (button), button.getButtonText(), (float) button.getWidth()));
    g.setColour (juce::Colour (KWColours::white));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void KWSettingsPanelLAF::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float, float h,
                                      bool ticked, bool isEnabled, bool, bool)
{
    // An unticked box draws nothing at all.
    if (! ticked)
        return;

    // Placed at 1.5 y, the dot comes out centred on the tick box of a framework toggle button.
    g.setColour (juce::Colour (isEnabled ? KWColours::accent : KWColours::lightGrey));
    g.fillEllipse (x + 0.1f, 1.5f * y, 0.8f * h, 0.8f * h);
}

void KWSettingsPanelLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (KWColours::secondary));
}

void KWSettingsPanelLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool, bool isActive, bool isHighlighted, bool isTicked, bool,
                                            const juce::String& text, const juce::String&,
                                            const juce::Drawable*, const juce::Colour*)
{
    const auto inner = menuItemInnerArea (area);

    // Only an enabled, highlighted item gets the dark row behind it.
    if (isActive && isHighlighted)
    {
        g.setColour (juce::Colour (KWColours::darkest));
        g.fillRect (inner);
    }

    // The left margin is 10% of the inner width but at least 5 px. A 200 px item gives 20, a 30 px
    // item gives 5.
    const auto margin = (int) juce::jmax (0.10f * (float) inner.getWidth(), 5.0f);

    // The ticked (current) choice is green and the others white.
    g.setColour (juce::Colour (isTicked ? KWColours::accent : KWColours::white));
    g.setFont (getPopupMenuFont().withHeight (0.5f * (float) inner.getHeight()));
    g.drawFittedText (text, menuItemTextArea (inner, margin), juce::Justification::centredLeft, 1);
}

void KWSettingsPanelLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    const auto inner = menuItemInnerArea (area);

    g.setColour (juce::Colour (KWColours::panelBackground));
    // Section headers use 0.40 of the inner height, against 0.5 for items.
    g.setFont (getPopupMenuFont().withHeight (0.40f * (float) inner.getHeight()));
    g.drawFittedText (sectionName, inner, juce::Justification::centred, 1);
}

juce::Font KWSettingsPanelLAF::getPopupMenuFont()
{
    // Half the last box height, truncated to whole pixels: a 31 px box gives 15.
    return getCustomFont ((float) (int) (0.5f * (float) lastBox.getHeight()), 0.1f);
}

void KWSettingsPanelLAF::getIdealPopupMenuItemSize (const juce::String& text, bool, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    getIdealMenuItemSize (getPopupMenuFont(), text, standardMenuItemHeight, idealWidth, idealHeight);
}

juce::Component* KWSettingsPanelLAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return options.getParentComponent();
}

void KWSettingsPanelLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // Written only when it differs (the framework ignores an equal colour): a change rebuilds
    // the box's label, which must not happen on every paint.
    box.setColour (juce::ComboBox::textColourId, juce::Colour (KWColours::accent));

    const auto w = (float) width;
    const auto h = (float) height;
    // The popup state chooses both the body corners and the chevron colour below.
    const auto open = box.isPopupActive();

    // While the menu is open the grey body keeps square bottom corners, joining the box to the
    // menu below it; the dark pill on top leaves only those corners showing.
    juce::Path body;
    body.addRoundedRectangle (0.0f, 0.0f, w, h, 0.5f * h, 0.5f * h, true, true, ! open, ! open);
    g.setColour (juce::Colour (KWColours::secondary));
    g.fillPath (body);

    g.setColour (juce::Colour (KWColours::panelBackground));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.5f * h);

    // The chevron centre sits half of 10% of the width, plus 10 px, in from the right: for w = 200
    // it is at 200 - 10 - 10 = 180.
    drawChevron (g, w - 0.5f * juce::jmin (w, 0.10f * w) - 10.0f, 0.5f * h, h,
                 juce::Colour (open ? KWColours::panelBackground : KWColours::accent));
}

void KWSettingsPanelLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    // Recorded here, before any menu opens, for getPopupMenuFont.
    lastBox = { 0, 0, w, h };

    // The label starts 10% in and gives up 10% of the remainder. For w = 200: left 20, width 180 -
    // 18 = 162.
    const auto left = juce::jmin (w, (int) (0.10f * (float) w));
    auto rest = w - left;
    rest -= juce::jmin (rest, (int) (0.10f * (float) rest));

    label.setFont (getCustomFont (0.20f * (float) h, 0.1f));
    label.setBounds (left, 0, rest, h);
}

juce::Font KWSettingsPanelLAF::getLabelFont (juce::Label& label)
{
    // Labels containing "MIDI" get a font of 10% of their height; all others get 45%.
    return getCustomFont ((label.getText().contains ("MIDI") ? 0.10f : 0.45f) * (float) label.getHeight(), 0.1f);
}

void KWSettingsPanelLAF::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    constexpr int numBlocks = 7;

    g.setColour (juce::Colour (KWColours::accent));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 3.0f, 1.0f);

    // lround rounds halves away from zero, so level 0.5 gives 3.5, which lights 4 blocks. A level
    // of 1 lights all 7.
    const auto lit = (int) std::lround (level * (float) numBlocks);
    // The 3 px border on each side is left out. A 76 px meter gives 10 px slots.
    const auto slot = (float) (width - 6) / (float) numBlocks;

    for (int i = 0; i < numBlocks; ++i)
    {
        // The red top block appears only when all seven are lit.
        if (i >= lit)
            g.setColour (juce::Colour (KWColours::accent).withAlpha ((juce::uint8) 0x66));
        else if (i == numBlocks - 1)
            g.setColour (juce::Colour (KWColours::red));   // the top block warns of clipping
        else
            g.setColour (juce::Colour (KWColours::accent));

        // Each block is 80% of its slot, centred with 10% gaps on either side.
        g.fillRoundedRectangle (3.0f + (float) i * slot + 0.1f * slot, 3.0f,
                                0.8f * slot, (float) height - 6.0f, 0.4f * slot);
    }
}
