/*
 * Shows the sequence length in a value box with increment and decrement buttons over its right and
 * left quarters. Drag, typing and both buttons all end in setLength, which records the length and
 * hands it to the sequencer.
 */
#include "KWSliderBox.h"

#include "KWSequencer.h"

KWSliderBox::KWSliderBox (KWSequencer* sequencerToUse)
    : sequencer (sequencerToUse)
{
    lengthSlider = std::make_unique<KWValueBoxSlider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    // The range is 2 … 64, and the start value 32 matches lastLength.
    lengthSlider->setRange (2.0, 64.0, 1.0);
    lengthSlider->setValue (32.0, juce::dontSendNotification);
    lengthSlider->setSliderSnapsToMousePosition (false);
    lengthSlider->setLookAndFeel (&boxSliderLaf);
    addAndMakeVisible (*lengthSlider);

    incButton = std::make_unique<juce::TextButton> ("inc");
    decButton = std::make_unique<juce::TextButton> ("dec");
    incButton->setButtonText ({});
    decButton->setButtonText ({});
    incButton->setLookAndFeel (&incDecLaf);
    decButton->setLookAndFeel (&incDecLaf);
    addAndMakeVisible (*incButton);
    addAndMakeVisible (*decButton);

    // Drag and typed values reach the sequencer through here.
    lengthSlider->onValueChange = [this] { setLength ((int) lengthSlider->getValue()); };

    // The sequencer ignores lengths outside 2 … 64 and the slider clamps to them, so the
    // buttons change nothing at either end.
    incButton->onClick = [this]
    {
        // Steps from the slider's value, not from lastLength.
        setLength ((int) (lengthSlider->getValue() + 1.0));
        // Without notification, so onValueChange does not pass the same length on a second time.
        lengthSlider->setValue ((double) lastLength, juce::dontSendNotification);
    };

    decButton->onClick = [this]
    {
        setLength ((int) (lengthSlider->getValue() - 1.0));
        lengthSlider->setValue ((double) lastLength, juce::dontSendNotification);
    };
}

// Detaches every child from the look-and-feel members they refer to.
KWSliderBox::~KWSliderBox()
{
    for (auto* c : std::initializer_list<juce::Component*> { lengthSlider.get(), incButton.get(), decButton.get() })
        c->setLookAndFeel (nullptr);
}

void KWSliderBox::setLength (int length)
{
    lastLength = length;
    sequencer->setSequencerLength (lastLength);
}

void KWSliderBox::resized()
{
    const int w = getWidth(), h = getHeight();
    // With w 100: quarter and c are 25, so the increment button covers 75 … 100 and the decrement
    // button 0 … 25, over the ends of the full-width slider.
    const int quarter = (int) (0.25f * (float) w);
    const int c = juce::jmin (w, quarter);

    lengthSlider->setBounds (0, 0, w, h);
    incButton->setBounds (w - c, 0, c, h);
    decButton->setBounds (0, 0, juce::jmin (w - c, quarter), h);
}
