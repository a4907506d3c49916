/*
 * Holds a step density of 1 to 4 in a slider whose value lives in the atomic DensityValue. The
 * setters store atomics and request bits from update. Its callback, applyUpdate, then applies the
 * value, the enabled state or the brightness to the slider. A click without a drag cycles the
 * density; keyboard and text entry are turned off.
 */
#include "DensitySliderStep.h"

void DensitySliderStep::DensityValue::setValue (const juce::var& newValue)
{
    const auto v = (double) newValue;

    // exchange returns the old value, so listeners hear only of real changes. false sends the
    // message asynchronously.
    if (value.exchange (v) != v)
        sendChangeMessage (false);
}

DensitySliderStep::DensitySliderStep()
    : update ([this] (std::uint32_t bits) { applyUpdate (bits); })
{
    lookAndFeel.compact = false;
    lookAndFeel.symbolMode = true;
    lookAndFeel.bright = true;

    slider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    slider->setRange (1.0, 4.0, 1.0);
    // Slider changes now write into densityValue, and a changed value notifies the slider.
    slider->getValueObject().referTo (juce::Value (densityValue.get()));
    slider->setValue (1.0, juce::dontSendNotification);

    slider->setSliderSnapsToMousePosition (false);
    slider->setMouseClickGrabsKeyboardFocus (false);
    slider->setWantsKeyboardFocus (false);
    // With keyboard focus and text entry off, only the mouse changes the slider.
    slider->setTextBoxIsEditable (false);

    slider->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*slider);
    // With this listener, mouseDrag and mouseUp here see presses on the slider.
    slider->addMouseListener (this, true);
}

DensitySliderStep::~DensitySliderStep()
{
    // The slider goes first: it still refers to the look-and-feel and the value source.
    if (slider != nullptr)
    {
        slider->removeMouseListener (this);
        slider->setLookAndFeel (nullptr);
    }

    slider.reset();
}

void DensitySliderStep::setDensity (int density)
{
    // Clamps to 1 … 4 (7 becomes 4). Storing to the atomic directly sends no change message; the
    // valueBit request shows the value silently.
    densityValue->value.store ((double) juce::jlimit (1, 4, density));
    update.request (valueBit);
}

void DensitySliderStep::setDisabled (bool shouldBeDisabled)
{
    // exchange returns the previous state, so an unchanged state requests nothing.
    if (disabled.exchange (shouldBeDisabled) == shouldBeDisabled)
        return;

    update.request (enableBit);
}

void DensitySliderStep::setInRange (bool isInRange)
{
    inRange.store (isInRange);
    update.request (inRangeBit);
}

void DensitySliderStep::cycleDensity()
{
    // After 4, (4 + 1) % 5 is 0, which the slider's range clamps to 1, so clicks run 1, 2, 3, 4,
    // 1.
    const auto next = ((int) slider->getValue() + 1) % 5;
    slider->setValue ((double) next, juce::sendNotificationAsync);
}

void DensitySliderStep::applyUpdate (std::uint32_t bits)
{
    if ((bits & valueBit) != 0)
        slider->setValue (densityValue->value.load(), juce::dontSendNotification);

    if ((bits & enableBit) != 0)
        slider->setEnabled (! disabled.load());

    if ((bits & inRangeBit) != 0)
    {
        lookAndFeel.bright = inRange.load();
        // Makes the slider pick up the new brightness flag.
        slider->sendLookAndFeelChange();
    }
}

void DensitySliderStep::mouseDrag (const juce::MouseEvent&)
{
    dragged = true;
}

void DensitySliderStep::mouseUp (const juce::MouseEvent&)
{
    // A press that was dragged set dragged, so it does not also cycle. Disabled steps never cycle.
    if (! dragged && ! disabled.load())
        cycleDensity();

    dragged = false;
}

void DensitySliderStep::resized()
{
    slider->setBounds (0, 0, getWidth(), getHeight());
}
