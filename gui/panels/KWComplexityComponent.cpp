/*
 * Builds the three radio-grouped complexity buttons and keeps them in step with the hidden slider.
 * Each value change of the slider lights the matching button without notification, then reports
 * the clamped level through onComplexityChanged. The buttons' own clicks are not handled here:
 * KWControlPanel listens to them and sets the slider.
 */
#include "KWComplexityComponent.h"

#include "KWLookAndFeel.h"
#include "KWPanelGeometry.h"
#include "KWResources.h"

KWComplexityComponent::KWComplexityComponent()
{
    auto& images = KWResources::getInstance();
    const juce::Drawable* off[] = { images.complexityOneOff_svg.get(), images.complexityTwoOff_svg.get(), images.complexityThreeOff_svg.get() };
    const juce::Drawable* on[] = { images.complexityOne_svg.get(), images.complexityTwo_svg.get(), images.complexityThree_svg.get() };
    const char* names[] = { "subtle", "normal", "complex" };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& b = buttons[i];
        b = std::make_unique<juce::DrawableButton> (names[i], juce::DrawableButton::ImageFitted);
        KWPanelGeometry::setButtonImages (*b, off[i], nullptr, on[i]);
        b->setClickingTogglesState (true);
        // Radio group 451 makes lighting one button turn the other two off, so only one stays lit.
        b->setRadioGroupId (451);
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*b);
    }

    const auto buttonFor = [this] (double value)
    {
        // Truncates and clamps a slider value to a button index. For example, 1.7 gives normal
        // (1), -3 gives subtle (0), and 5 gives complex (2).
        return buttons[(size_t) juce::jlimit (0, 2, (int) value)].get();
    };

    complexitySlider.onValueChange = [this, buttonFor]
    {
        const auto value = complexitySlider.getValue();
        buttonFor (value)->setToggleState (true, juce::dontSendNotification);

        if (onComplexityChanged != nullptr)
            onComplexityChanged (juce::jlimit (0, 2, (int) value));
    };

    // Lights the button for the slider's starting value, so one button shows lit from the start.
    buttonFor (complexitySlider.getValue())->setToggleState (true, juce::dontSendNotification);
}

KWComplexityComponent::~KWComplexityComponent() = default;

void KWComplexityComponent::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), true, false);
}

void KWComplexityComponent::resized()
{
    auto area = getLocalBounds();
    const int third = getWidth() / 3;

    for (auto& b : buttons)
    {
        // Each button takes a third of the width, cut short if too little is left. With W = 100
        // each gets 33, and 1 pixel stays empty on the right.
        b->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), third)));
        KWPanelGeometry::setEdgeIndent (*b, KWPanelGeometry::percentOf (getHeight(), 25.0f));
    }
}
