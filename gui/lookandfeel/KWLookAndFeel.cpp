/*
 * Drawing helpers used by the look-and-feel classes. They cover the embedded font, the pill box,
 * shrinking a font to fit a width, popup-menu item sizing and layout, and value-box label and
 * editor placement. The value-box helpers take the slider bounds their caller recorded when
 * painting. drawBox leaves the Graphics clipped. drawCentredMenuItem lays out its text from
 * menuItemInnerArea and then menuItemTextArea.
 */
#include "KWLookAndFeel.h"

#include <BinaryData.h>

juce::Font getCustomFont (float height, float extraKerning)
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation happen once even across threads.
    static const juce::Font displayFont (juce::Typeface::createSystemTypefaceFor (BinaryData::LeagueSpartanBold_otf,
                                                                                  (size_t) BinaryData::LeagueSpartanBold_otfSize));
    // Working on a copy keeps the shared font's height and kerning unchanged.
    auto font = displayFont;
    font.setHeight (height);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

void drawBox (juce::Graphics& g, juce::Rectangle<int> bounds, bool highlighted, bool outlined)
{
    const auto x = (float) bounds.getX();
    const auto y = (float) bounds.getY();
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const auto radius = 0.5f * h;

    juce::Path pill;
    pill.addRoundedRectangle (x, y, w, h, radius);
    g.reduceClipRegion (pill);

    // The fill keeps the full box's radius even though it is inset, so its ends stay round.
    const auto inset = (int) (0.05f * h);
    g.setColour (juce::Colour (highlighted ? KWColours::darkFill : KWColours::darkest));
    g.fillRoundedRectangle (x + (float) inset, y + (float) inset,
                            juce::jmax (0.0f, w - 2.0f * (float) inset),
                            juce::jmax (0.0f, h - 2.0f * (float) inset),
                            radius);

    auto outline = juce::Colour (outlined ? KWColours::accent : KWColours::secondary);

    // A highlighted box that isn't outlined gets a grey ring at half opacity.
    if (highlighted && ! outlined)
        outline = outline.withAlpha ((juce::uint8) 0x80);

    // Stroked on the box's own edge: the clip above hides the outer half.
    g.setColour (outline);
    // A 30 px box gets a 1.8 px stroke, or 3 px when highlighted, and only half of it is visible.
    g.drawRoundedRectangle (x, y, w, h, radius, (highlighted ? 10.0f : 6.0f) * h / 100.0f);
}

juce::Font fontFittingWidth (juce::Font font, const juce::String& text, float width)
{
    // The width of a line, kerning included, grows in proportion to the height.
    const auto natural = font.getStringWidthFloat (text);

    // The natural > 0 test avoids dividing by zero on empty text. For example, width 120 in a 90
    // px space turns a 20 px font into 15 px, and a negative width gives height 0.
    if (natural > width && natural > 0.0f)
        font.setHeight (font.getHeight() * juce::jmax (0.0f, width) / natural);

    return font;
}

juce::Font textButtonFont (const juce::Component& button)
{
    return getCustomFont (0.40f * (float) button.getHeight(), 0.1f);
}

void getIdealMenuItemSize (juce::Font font, const juce::String& text, int standardMenuItemHeight,
                           int& idealWidth, int& idealHeight)
{
    if (standardMenuItemHeight < 1)
    {
        // A 20 px font gives a 26 px item.
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }
    else
    {
        // A standard height of 26 allows at most 20 px of font, so a 24 px font shrinks to 20; the
        // limit keeps it at 0.1 or more.
        const auto fittingHeight = (float) standardMenuItemHeight / 1.3f;

        if (font.getHeight() > fittingHeight)
            font.setHeight (juce::jlimit (0.1f, 10000.0f, fittingHeight));

        idealHeight = standardMenuItemHeight;
    }

    // The width is measured in the possibly shrunk font: 57.2 rounds up to 58, plus a height of
    // 26, giving 84.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight;
}

void placeValueBoxLabel (juce::Label& label, juce::Rectangle<float> lastBounds)
{
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);

    // setBounds ignores unchanged bounds, so placing the label from its own paint settles at once.
    label.setBounds (juce::roundToInt (lastBounds.getX()),
                     juce::roundToInt (lastBounds.getY() + 0.15f * lastBounds.getHeight()),
                     juce::roundToInt (lastBounds.getWidth()),
                     juce::roundToInt (lastBounds.getHeight()));
}

void styleValueBoxEditor (juce::TextEditor& editor, const juce::Font& font, juce::Colour textColour)
{
    if (editor.getJustificationType() != juce::Justification::centredTop)
        editor.setJustification (juce::Justification::centredTop);

    // The text already in the editor keeps the colour it was typed in: recolour it together
    // with the font whenever the colour changes.
    const auto recolour = editor.findColour (juce::TextEditor::textColourId) != textColour;

    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::highlightedTextColourId, textColour);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);

    if (recolour || editor.getFont() != font)
        editor.applyFontToAllText (font);
}

void fillValueBoxEditorEllipse (juce::Graphics& g, int editorHeight, juce::Rectangle<float> lastBounds, juce::Colour colour)
{
    const auto h = (float) editorHeight;
    const auto lh = lastBounds.getHeight();
    // Trace: editor height 30 with bounds (0, 0, 80, 40) gives e = 18 and an ellipse at (31, 11)
    // of size 18 × 16, centred on x = 40.
    const auto e = juce::jmax (0.0f, h - 0.3f * lh);

    g.setColour (colour);
    g.fillEllipse ((lastBounds.getWidth() - h) / 2.0f + lastBounds.getX() + 0.15f * lh,
                   (lh - h) / 2.0f + lastBounds.getY() + 0.15f * lh,
                   e,
                   juce::jmax (0.0f, e - 0.05f * lh));
}

juce::Rectangle<int> menuItemInnerArea (juce::Rectangle<int> itemArea)
{
    return { itemArea.getX() + 1, itemArea.getY() + 1,
             juce::jmax (0, itemArea.getWidth() - 2), juce::jmax (0, itemArea.getHeight() - 2) };
}

juce::Rectangle<int> menuItemTextArea (juce::Rectangle<int> innerArea, int margin)
{
    return { innerArea.getX() + margin, innerArea.getY(),
             juce::jmax (0, innerArea.getWidth() - 2 * margin), innerArea.getHeight() };
}

void drawCentredMenuItem (juce::Graphics& g, juce::Rectangle<int> area, bool isActive, bool isHighlighted,
                          bool isTicked, const juce::String& text, const juce::Font& font)
{
    const auto inner = menuItemInnerArea (area);

    if (isActive && isHighlighted)
    {
        g.setColour (juce::Colour (KWColours::panelBackground));
        g.fillRect (inner);
    }

    // A 60 px inner width gives a 3 px margin; 200 px would give 10, which is capped at 5.
    const auto margin = (int) juce::jmin (0.05f * (float) inner.getWidth(), 5.0f);

    g.setColour (juce::Colour (isTicked ? KWColours::accent : KWColours::white));
    g.setFont (font);
    g.drawFittedText (text, menuItemTextArea (inner, margin), juce::Justification::centred, 1);
}

void drawChevron (juce::Graphics& g, float cx, float cy, float boxHeight, juce::Colour colour)
{
    const auto rise = 0.06f * boxHeight;
    const auto arm = 0.15f * boxHeight;

    g.setColour (colour);
    // For a 40 px box the arms run from (cx ∓ 6, cy − 2.4) down to the point (cx, cy + 2.4).
    g.drawLine (cx - arm, cy - rise, cx, cy + rise, 1.0f);
    g.drawLine (cx + arm, cy - rise, cx, cy + rise, 1.0f);
}
