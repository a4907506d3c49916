#include "KWInfinitySliderLAF.h"
#include "KWLookAndFeel.h"

namespace
{
    juce::Font displayFont (float height)
    {
        return getCustomFont (height, 0.1f);
    }

    const juce::Colour green { KWColours::accent };
}

KWInfinitySliderLAF::KWInfinitySliderLAF() = default;
KWInfinitySliderLAF::~KWInfinitySliderLAF() = default;

void KWInfinitySliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                            juce::Slider::SliderStyle, juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    const auto W = (float) slider.getWidth();
    const auto H = (float) slider.getHeight();
    const auto v = (int) slider.getValue();

    juce::String text;

    if (symbolMode)
    {
        text = v == 2 ? juce::String ("H") : juce::String (v - 1);
    }
    else
    {
        juce::Path pill;
        pill.addRoundedRectangle (0.0f, 0.0f, W, H, 0.5f * H);
        g.reduceClipRegion (pill);
        text = juce::String (v);
    }

    g.setFont (displayFont ((compact ? 0.35f : 0.42f) * H));

    if (symbolMode && v == 1)
        g.setColour (juce::Colours::transparentBlack);
    else
        g.setColour (bright ? green : green.withAlpha ((juce::uint8) 0x66));

    g.drawFittedText (text, juce::Rectangle<float> (0.0f, 0.0f, W, H).toNearestInt(),
                      juce::Justification::centred, 1);

    lastBounds = { 0.0f, 0.0f, W, H };

    if (symbolMode && v == 1)
    {
        const auto s = 0.115f * H;
        g.setColour (juce::Colour (0xff1a1c1fu));
        g.fillEllipse ((W - s) / 2.0f, (H - s) / 2.0f, s, s);
    }
}

void KWInfinitySliderLAF::drawLabel (juce::Graphics&, juce::Label& label)
{
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);

    // Painting places the label: it sits over the drawn number, a little lower, so its editor
    // lines up with the text it replaces. Nothing is drawn; only the editor ever shows.
    label.setBounds (juce::roundToInt (lastBounds.getX()),
                     juce::roundToInt (lastBounds.getY() + 0.15f * lastBounds.getHeight()),
                     juce::roundToInt (lastBounds.getWidth()),
                     juce::roundToInt (lastBounds.getHeight()));
}

void KWInfinitySliderLAF::fillTextEditorBackground (juce::Graphics& g, int, int height, juce::TextEditor& editor)
{
    if (editor.getJustificationType() != juce::Justification::centredTop)
        editor.setJustification (juce::Justification::centredTop);

    // The box takes whole numbers only: keep the integer the typed text starts with.
    editor.setText (juce::String (editor.getText().getIntValue()), true);

    const auto font = displayFont ((compact ? 0.35f : 0.42f) * lastBounds.getHeight());

    if (editor.getFont() != font)
        editor.applyFontToAllText (font);

    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);

    const auto h = (float) height;
    const auto lh = lastBounds.getHeight();
    const auto e = juce::jmax (0.0f, h - 0.3f * lh);

    g.setColour (juce::Colour (compact ? 0xff131314u : 0xff0a0b0bu));
    g.fillEllipse ((lastBounds.getWidth() - h) / 2.0f + lastBounds.getX() + 0.15f * lh,
                   (lh - h) / 2.0f + lastBounds.getY() + 0.15f * lh,
                   e,
                   juce::jmax (0.0f, e - 0.05f * lh));
}
