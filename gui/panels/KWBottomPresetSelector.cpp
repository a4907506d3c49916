/*
 * A row of numSlots pad-like buttons for quick presets, each using this object as its look and
 * feel. Each button's component ID comes from midiLearnTargets starting at index 31. The slot
 * whose text equals currentPresetIndex is filled solid green. resized spaces equal squares across
 * the width.
 */
#include "KWBottomPresetSelector.h"

#include "KWIdentifiers.h"
#include "KWLookAndFeel.h"

namespace
{
// Slot i takes its ID from midiLearnTargets entry 31 + i.
constexpr int firstQuickPresetTarget = 31;
}

KWBottomPresetSelector::KWBottomPresetSelector()
{
    for (int i = 0; i < numSlots; ++i)
    {
        auto& button = presetButtons[(size_t) i];
        // Labels are 1-based, so currentPresetIndex must be 1-based for a slot to show as current.
        button.setButtonText (juce::String (i + 1));
        button.setComponentID (midiLearnTargets[(size_t) (firstQuickPresetTarget + i)].name);
        button.setLookAndFeel (this);
        // A slot acts as soon as the mouse button goes down, like a pad.
        button.setTriggeredOnMouseDown (true);
        addAndMakeVisible (button);
    }
}

// Detaches each button from this look and feel before this object is torn down.
KWBottomPresetSelector::~KWBottomPresetSelector()
{
    for (auto& button : presetButtons)
        button.setLookAndFeel (nullptr);
}

void KWBottomPresetSelector::resized()
{
    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.flexWrap = juce::FlexBox::Wrap::noWrap;
    flex.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    flex.alignItems = juce::FlexBox::AlignItems::flexStart;

    // Squares are 83% of the height: a 60 px row gives 49.8 px buttons.
    const float side = (float) getHeight() * 0.83f;

    for (auto& button : presetButtons)
        flex.items.add (juce::FlexItem (button).withWidth (side).withHeight (side).withFlex (0.0f, 1.0f));

    flex.performLayout (getLocalBounds());
}

void KWBottomPresetSelector::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool, bool isDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto corner = h * 0.25f;
    const juce::Rectangle<float> full (0.0f, 0.0f, w, h);
    const juce::Rectangle<float> inner (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

    const auto text = button.getButtonText();
    juce::Colour textColour (KWColours::white);

    // A "+" slot draws a dark pill with a grey outline and grey text, turning green inside while
    // pressed.
    if (text == "+")
    {
        g.setColour (juce::Colour (KWColours::darkest));
        g.fillRoundedRectangle (full, corner);
        g.setColour (juce::Colour (isDown ? KWColours::accent : KWColours::darkest));
        g.fillRoundedRectangle (inner, corner);
        g.setColour (juce::Colour (KWColours::panelBackground));
        g.drawRoundedRectangle (inner, corner, 1.0f);
        textColour = juce::Colour (KWColours::panelBackground);
    }
    else if (text == juce::String (currentPresetIndex))
    {
        g.setColour (juce::Colour (KWColours::accent));
        g.fillRoundedRectangle (full, corner);
    }
    else
    {
        g.setColour (juce::Colour (isDown ? KWColours::accent : KWColours::darkest));
        g.fillRoundedRectangle (full, corner);
        g.setColour (juce::Colour (KWColours::accent));
        g.drawRoundedRectangle (inner, corner, 1.0f);
    }

    g.setColour (textColour);
    g.setFont (getCustomFont (h * 0.40f, 0.1f));
    g.drawFittedText (text, button.getLocalBounds(), juce::Justification::centred, 1);
}
