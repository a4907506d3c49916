#include "KWLookAndFeel.h"

#include <BinaryData.h>

juce::Font getCustomFont (float height, float extraKerning)
{
    static const juce::Font displayFont (juce::Typeface::createSystemTypefaceFor (BinaryData::LeagueSpartanBold_otf,
                                                                                  (size_t) BinaryData::LeagueSpartanBold_otfSize));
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

    if (highlighted && ! outlined)
        outline = outline.withAlpha ((juce::uint8) 0x80);

    // Stroked on the box's own edge: the clip above hides the outer half.
    g.setColour (outline);
    g.drawRoundedRectangle (x, y, w, h, radius, (highlighted ? 10.0f : 6.0f) * h / 100.0f);
}
