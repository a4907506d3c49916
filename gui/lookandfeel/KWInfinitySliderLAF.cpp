/*
 * Paints a bar slider as a number clipped to a pill or, in symbol mode, as a density symbol, and
 * keeps the slider's label and text editor in line with what was painted. drawLinearSlider stores
 * the slider's size in lastBounds. drawLabel and fillTextEditorBackground then place and style the
 * label and editor from that stored size. Until the first slider paint, lastBounds is empty and
 * the label is placed at zero size.
 */
#include "KWInfinitySliderLAF.h"
#include "KWLookAndFeel.h"

#include <limits>

namespace
{
    juce::Font displayFont (float height)
    {
        return getCustomFont (height, 0.1f);
    }

    const juce::Colour green { KWColours::accent };

    /** The integer a typed or pasted text starts with: leading blanks, then one sign, + or -,
        then digits; 0 when no digit follows. Kept within int, as any text can be pasted. */
    int leadingInteger (const juce::String& text)
    {
        // Trace for "  -12ab": the blanks are skipped and '-' sets negative. The sign is stepped
        // over, the digits give 12, and the result is -12. An empty or digit-less text gives 0.
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        juce::int64 value = 0;

        // Each step caps at the int maximum, so "99999999999" settles at 2147483647 and the 64-bit
        // value never overflows.
        for (; p.isDigit(); ++p)
            value = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), value * 10 + (*p - '0'));

        // The cap keeps the negated value within int, so "-99999999999" gives -2147483647.
        return (int) (negative ? -value : value);
    }
}

KWInfinitySliderLAF::KWInfinitySliderLAF() = default;
KWInfinitySliderLAF::~KWInfinitySliderLAF() = default;

void KWInfinitySliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                            juce::Slider::SliderStyle, juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    const auto W = (float) slider.getWidth();
    const auto H = (float) slider.getHeight();
    // The value is truncated toward zero, so a fractional slider value shows its whole part.
    const auto v = (int) slider.getValue();

    juce::String text;

    if (symbolMode)
    {
        // Symbol mode maps v to a label: 3 draws "2" and 4 draws "3". Value 1 yields "0", which
        // step 99 paints invisibly before the dot is drawn.
        text = v == 2 ? juce::String ("H") : juce::String (v - 1);
    }
    else
    {
        juce::Path pill;
        pill.addRoundedRectangle (0.0f, 0.0f, W, H, 0.5f * H);
        // The clip stays reduced for the rest of this paint, so the text cannot spill past the
        // rounded ends.
        g.reduceClipRegion (pill);
        text = juce::String (v);
    }

    // The same fraction of the height is used for the editor's font, so typed text matches the
    // drawn number.
    g.setFont (displayFont ((compact ? 0.35f : 0.42f) * H));

    if (symbolMode && v == 1)
        g.setColour (juce::Colours::transparentBlack);
    else
        g.setColour (bright ? green : green.withAlpha ((juce::uint8) 0x66));

    g.drawFittedText (text, juce::Rectangle<float> (0.0f, 0.0f, W, H).toNearestInt(),
                      juce::Justification::centred, 1);

    // Recorded on every paint; drawLabel and the editor use it afterwards.
    lastBounds = { 0.0f, 0.0f, W, H };

    if (symbolMode && v == 1)
    {
        // The dot is 11.5 % of the height, so a 40 px slider gets a 4.6 px dot centred in the box.
        const auto s = 0.115f * H;
        g.setColour (juce::Colour (0xff1a1c1fu));
        g.fillEllipse ((W - s) / 2.0f, (H - s) / 2.0f, s, s);
    }
}

void KWInfinitySliderLAF::drawLabel (juce::Graphics&, juce::Label& label)
{
    // Nothing is painted here; the label is only moved, so the slider's own drawing stays visible.
    placeValueBoxLabel (label, lastBounds);
}

// On each editor paint the text is replaced by its leading integer, so "12a" becomes "12" and an
// emptied editor shows "0".
void KWInfinitySliderLAF::fillTextEditorBackground (juce::Graphics& g, int, int height, juce::TextEditor& editor)
{
    // The box takes whole numbers only: keep the integer the typed text starts with.
    editor.setText (juce::String (leadingInteger (editor.getText())), true);

    styleValueBoxEditor (editor, displayFont ((compact ? 0.35f : 0.42f) * lastBounds.getHeight()), juce::Colours::white);
    fillValueBoxEditorEllipse (g, height, lastBounds, juce::Colour (compact ? KWColours::darkFill : KWColours::darkest));
}
