/*
 * Draws the info overlay: a title, credit rows, a rights notice with the current year, the web
 * address and a logo, stacked from the top by taking shares of the panel's height. Each row's
 * height is a percentage of the panel height, capped by the height still free, so rows that run
 * past the bottom get zero height. A transparent button covers the whole panel, and a hyperlink
 * button over its lower part opens the web address.
 */
#include "KWInfoPanel.h"

#include "KWLookAndFeel.h"
#include "KWResources.h"

namespace
{
const juce::String productTitle = "Morvane 1.1.3";
const juce::String webAddress = "www.kestrelwave.com";

/** One row of the credits block: height in per cent of the panel's height, and its text
    (empty for a gap). */
struct CreditRow
{
    float percent;
    const char* text;
    bool isTitle;
};

// Drawn in this order; the heights add up to 60.6 % of the panel. Title rows are drawn grey and
// the others white.
constexpr CreditRow credits[] = {
    { 3.0f, "CONCEPT & DESIGN", true },
    { 5.3f, "KESTRELWAVE", false },
    { 3.8f, "", false },
    { 2.5f, "DEVELOPMENT", true },
    { 6.0f, "KESTRELWAVE AUDIO TEAM", false },
    { 3.5f, "WITH FRIENDS OF KESTRELWAVE", false },
    { 6.0f, "", false },
    { 2.5f, "SOUND & TESTING", true },
    { 5.5f, "THE KESTRELWAVE BETA TESTERS", false },
    { 9.0f, "", false },
    { 5.5f, "THANK YOU FOR USING MORVANE", false },
    { 8.0f, "", false },
};

const juce::Colour grey { 0xff656f7a };
const juce::Colour white { 0xffffffff };
} // namespace

KWInfoPanel::KWInfoPanel()
{
    // The link is added after the transparent button, so it lies on top and takes the clicks
    // within its own bounds.
    transparentButton = std::make_unique<TransparentButton>();
    linkButton = std::make_unique<juce::HyperlinkButton> (juce::String(), juce::URL ("https://" + webAddress));
    // An empty tooltip keeps the address from showing on hover.
    linkButton->setTooltip ({});

    addAndMakeVisible (*transparentButton);
    addAndMakeVisible (*linkButton);
}

KWInfoPanel::~KWInfoPanel() = default;

void KWInfoPanel::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    transparentButton->setBounds (getLocalBounds());

    // m is a margin of 1.6 % of the width, and the link fills up to 18 % of the height above the
    // bottom margin; h is capped by b so that y is never negative. For 500 by 400 the link is at
    // (8, 320), 484 by 72.
    const int m = (int) (W * 1.6f * 0.01f);
    const int b = juce::jmax (0, getHeight() - m);
    const int h = juce::jmin (b, (int) (H * 18.0f * 0.01f));
    linkButton->setBounds (m, b - h, juce::jmax (0, getWidth() - 2 * m), h);
}

void KWInfoPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    float top = 0.0f;
    float free = H;

    const auto takeRow = [&] (float percent)
    {
        // Capped by free: if only 10 pixels remain, a 20-pixel row gets 10, and later rows get 0.
        const auto rowHeight = juce::jmin (free, H * percent * 0.01f);
        const juce::Rectangle<float> row (0.0f, top, W, rowHeight);
        top += rowHeight;
        free -= rowHeight;
        return row;
    };

    const auto drawRow = [&] (const juce::String& text, juce::Colour colour, float percent)
    {
        const auto row = takeRow (percent);
        g.setColour (colour);
        g.drawText (text, row, juce::Justification::centred, true);
        return row;
    };

    g.fillAll (juce::Colour (0xff32373d));

    // Title
    g.setFont (getCustomFont (H * 2.5f * 0.01f, 0.1f));
    g.setColour (juce::Colour (0xff00ff94));
    // The title is centred between 1 % and 25 % of the height.
    const auto titleBottom = juce::jmin (H, H * 25.0f * 0.01f);
    g.drawText (productTitle, juce::Rectangle<float> (0.0f, H * 0.01f, W, juce::jmax (0.0f, titleBottom - H * 0.01f)),
                juce::Justification::centred, true);
    top = titleBottom;
    free = H - top;

    const auto textFont = getCustomFont (H * 2.0f * 0.01f, 0.1f);
    g.setFont (textFont);

    // The credits start 7 % of the height above the title's bottom edge.
    top -= H * 7.0f * 0.01f;
    // free grows by the same amount, so top plus free stays equal to H.
    free += H * 7.0f * 0.01f;

    for (const auto& row : credits)
    {
        // Rows with empty text only take their height as a gap.
        if (row.text[0] == 0)
            takeRow (row.percent);
        else
            drawRow (row.text, row.isTitle ? grey : white, row.percent);
    }

    // The rights notice. The display font has no copyright sign, so the notice leaves room for
    // it after its first word and the sign is drawn in the default font.
    const auto year = juce::String (juce::Time::getCurrentTime().getYear());
    const juce::String firstWordAndBlank = "Copyright ";
    const auto notice = firstWordAndBlank + "    " + year + " Kestrelwave. All rights reserved.";
    const auto noticeRow = drawRow (notice, grey, 4.0f);
    const auto noticeWidth = textFont.getStringWidthFloat (notice);
    // x0 is where the centred notice begins: for W = 500 and a notice 300 wide, it is 100. The
    // sign goes after the first word and its blank, rounded up to a whole pixel.
    const auto x0 = juce::jmin (W, (W - noticeWidth) * 0.5f);
    const auto signX = x0 + std::ceil (textFont.getStringWidthFloat (firstWordAndBlank));
    g.setFont (juce::Font (H * 2.0f * 0.01f));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc2\xa9")),
                juce::Rectangle<float> (signX, noticeRow.getY(), juce::jmax (0.0f, W - signX), noticeRow.getHeight()),
                juce::Justification::centredLeft, false);

    g.setFont (textFont);
    drawRow (webAddress, grey, 4.0f);

    // Because top plus free equals H, the logo's bottom edge sits 7 % of the height above the
    // panel's bottom: for H = 400 the logo is 18.8 high at y = 353.2.
    const auto logoHeight = juce::jmin (free, H * 4.7f * 0.01f);
    const auto logoY = top + free - logoHeight - H * 7.0f * 0.01f;
    KWResources::getInstance().KestrelwaveLogo_svg->drawWithin (g, juce::Rectangle<float> (0.0f, logoY, W, logoHeight),
                                                               juce::RectanglePlacement::centred, 1.0f);
}
