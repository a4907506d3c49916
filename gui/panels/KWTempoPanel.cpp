#include "KWTempoPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"
#include "KWPlayhead.h"

#include <cmath>

KWTempoPanel::KWTempoPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    tempoEditor.setJustification (juce::Justification::centred);
    tempoEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    tempoEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    tempoEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    tempoEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    tempoEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffffffff));
    tempoEditor.onReturnKey = [this] { setButton.triggerClick(); };

    setButton.setLookAndFeel (&panelButtonLAF);
    setButton.onClick = [this] { applyTempo(); };

    addAndMakeVisible (tempoEditor);
    addAndMakeVisible (setButton);
}

KWTempoPanel::~KWTempoPanel()
{
    setButton.setLookAndFeel (nullptr);
}

std::optional<double> KWTempoPanel::tempoFromText (const juce::String& text)
{
    // Reading stops where the number ends; text that holds none leaves the reader where it began.
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto typed = juce::CharacterFunctions::readDoubleValue (end);

    if (end == start || std::isnan (typed))
        return std::nullopt;

    return juce::jlimit (minimumTempo, maximumTempo, typed);
}

void KWTempoPanel::applyTempo()
{
    if (const auto tempo = tempoFromText (tempoEditor.getText()))
        manager.playhead->setTempo (*tempo);

    manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
}

void KWTempoPanel::visibilityChanged()
{
    // The editor gives the field the focus as the overlay starts to slide in; the slide hides
    // the overlay behind a picture of itself, which takes the focus away, and shows it again
    // once in place. Typing goes to the field from then on, as it did before the slide.
    if (isVisible() && manager.currentExtraPanel.load() == KWExtraPanel::tempoPanel)
        tempoEditor.grabKeyboardFocus();
}

void KWTempoPanel::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const int c = (int) (W * 20.0f * 0.01f);
    const int b = juce::jmax (0, getWidth() - 2 * c);
    const int d = (int) (H * 10.0f * 0.01f);
    const int e = juce::jmax (0, getHeight() - 2 * d);
    const int g = juce::jmin (e, (int) (H * 40.0f * 0.01f));
    const int v = (int) (H * 5.0f * 0.01f);
    const int gap = (int) (H * 8.0f * 0.01f);

    tempoEditor.setBounds (c, d + v, b, juce::jmax (0, g - 2 * v));

    const auto font = getCustomFont ((float) tempoEditor.getHeight() * 0.53f, 0.1f);
    tempoEditor.applyFontToAllText (font);
    const auto border = tempoEditor.getBorder();
    tempoEditor.setIndents (4, (int) (((float) tempoEditor.getHeight() - font.getHeight()
                                       - (float) (border.getTop() + border.getBottom())) * 0.5f));

    setButton.setBounds (c, d + g + gap, b, juce::jmax (0, (e - g) - 2 * gap));
}

void KWTempoPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff32373d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getWidth() * 0.02f);

    const auto field = tempoEditor.getBounds().toFloat();
    g.setColour (juce::Colour (0xff2d3136));
    g.fillRoundedRectangle (field.withY (field.getY() - (float) getHeight() * 1.2f * 0.01f),
                            field.getHeight() * 0.5f);
}
