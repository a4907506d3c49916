/*
 * Paints the editor's default widgets: text buttons, text editors, window title bars, tab buttons
 * and progress bars. Radii, fonts and insets come from each component's own size, so they scale
 * with it. Background and text of a text button share one lit test, so they always agree.
 */
#include "KWDefaultLAF.h"

namespace
{
    // A button counts as lit while it is held down or toggled on.
    bool isLit (const juce::Button& button, bool isDown)
    {
        return isDown || button.getToggleState();
    }
}

void KWDefaultLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                         bool, bool shouldDrawButtonAsDown)
{
    const auto h = (float) button.getHeight();

    // Unlit buttons use the darkest colour at alpha 0x80 of 0xff, about half opacity. The corner
    // radius is 20% of the height, so a 30-pixel button gets 6-pixel corners.
    g.setColour (isLit (button, shouldDrawButtonAsDown) ? juce::Colour (KWColours::accent)
                                                        : juce::Colour (KWColours::darkest).withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), h, 0.20f * h);
}

juce::Font KWDefaultLAF::getTextButtonFont (juce::TextButton& button, int)
{
    // The component's own height, not the one passed in, so the text scales with the button.
    return getCustomFont (0.30f * (float) button.getHeight(), 0.1f);
}

void KWDefaultLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (juce::Colour (isLit (button, shouldDrawButtonAsDown) ? KWColours::white : KWColours::panelBackground));
    // With ellipses off, text that doesn't fit is cut instead of shortened with "...".
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, false);
}

void KWDefaultLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The fill colour comes from the editor's own background colour. The radius is 1% of the
    // width, so a 300-pixel editor gets 3-pixel corners.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.01f * (float) width);
}

void KWDefaultLAF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW,
                                               const juce::Image*, bool drawTitleTextOnLeft)
{
    // A zero-sized bar has nothing to paint, so this returns before any text is measured.
    if (w * h == 0)
        return;

    g.fillAll (juce::Colour (KWColours::secondary));

    const auto font = getCustomFont (0.70f * (float) h, 0.1f);
    // Clamping to titleSpaceW means a long name is clipped at the title space rather than drawn
    // past it.
    const auto textWidth = juce::jmin ((int) std::ceil (font.getStringWidthFloat (window.getName())), titleSpaceW);

    // Centred in the whole bar but never left of the title space, then pulled back if it runs past
    // the right edge. For example, w = 400, textWidth = 100, titleSpaceX = 0, titleSpaceW = 220:
    // centring gives 150, and 250 > 220 moves it to 120.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textWidth) / 2);

    if (textX + textWidth > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textWidth;

    g.setFont (font);
    g.setColour (juce::Colour (window.isActiveWindow() ? KWColours::white : KWColours::panelBackground));
    g.drawText (window.getName(), textX, 0, textWidth, h, juce::Justification::centredLeft, true);
}

// Truncated toward zero: a depth of 30 gives -6 pixels.
int KWDefaultLAF::getTabButtonOverlap (int tabDepth)
{
    // Negative: neighbouring tabs are spaced apart rather than overlapped.
    return (int) (-0.2f * (float) tabDepth);
}

int KWDefaultLAF::getTabButtonBestWidth (juce::TabBarButton&, int tabDepth)
{
    // A 30-pixel-deep tab asks for 90 pixels of width.
    return 3 * tabDepth;
}

void KWDefaultLAF::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // ry is always 0.2h, since 0.2h < 0.5h for any positive height. rx is also 0.2h unless the tab
    // is narrower than 0.4h; then it becomes half the width, so the two corners meet.
    const auto ry = juce::jmin (0.5f * h, 0.2f * h);
    const auto rx = juce::jmin (0.5f * w, 0.2f * h);

    // Rounded top corners, square bottom, so the tab sits on its content.
    juce::Path tab;
    tab.startNewSubPath (0.0f, ry);
    // Control points at 45% of the radius bend each corner from (0, ry) to (rx, 0).
    tab.cubicTo (0.0f, 0.45f * ry, 0.45f * rx, 0.0f, rx, 0.0f);
    tab.lineTo (w - rx, 0.0f);
    tab.cubicTo (w - 0.45f * rx, 0.0f, w, 0.45f * ry, w, ry);
    tab.lineTo (w, h);
    tab.lineTo (0.0f, h);
    tab.closeSubPath();

    // The selected tab takes the secondary colour, the others the darkest.
    g.setColour (juce::Colour (button.getToggleState() ? KWColours::secondary : KWColours::darkest));
    g.fillPath (tab);

    g.setColour (juce::Colour (KWColours::white));
    g.setFont (getCustomFont (0.50f * h, 0.1f));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}

void KWDefaultLAF::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int, int, double progress, const juce::String&)
{
    const auto w = (float) bar.getWidth();
    const auto h = (float) bar.getHeight();

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, 0.5f * h);
    // Clipping to the pill rounds both the track and the end of the fill. The fill is w * progress
    // wide, so 0.25 on a 200-pixel bar gives 50 pixels. jmax turns a negative progress into no
    // fill, and values above 1 are cut off by the clip.
    g.reduceClipRegion (pill);

    g.fillAll (juce::Colour (KWColours::panelBackground));
    g.setColour (juce::Colour (KWColours::accent));
    g.fillRect (0.0f, 0.0f, juce::jmax (0.0f, w * (float) progress), h);
}
