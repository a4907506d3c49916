#include "KWMidiMappingBox.h"

#include "KWLookAndFeel.h"
#include "KWResources.h"
#include "KWWidgetButtons.h"

namespace
{
int trunc (float v) { return (int) v; }
} // namespace

KWMidiMappingBox::KWMidiMappingBox (juce::Component* targetToCover)
    : juce::Button ({})
{
    auto& r = KWResources::getInstance();

    removeButton = std::make_unique<juce::DrawableButton> ("midiBoxRemoveButton", juce::DrawableButton::ImageFitted);
    setButtonImages (*removeButton, r.removemapping_svg.get(), r.closeDown_svg.get(), nullptr);
    addChildComponent (*removeButton);

    ccLabel = std::make_unique<juce::Label>();
    ccLabel->setColour (juce::Label::textColourId, juce::Colour (0xffff5a50));
    ccLabel->setJustificationType (juce::Justification::centredBottom);
    ccLabel->setInterceptsMouseClicks (false, false);
    addChildComponent (*ccLabel);

    setClickingTogglesState (true);
    setRadioGroupId (radioGroup);
    setTarget (targetToCover);
}

KWMidiMappingBox::~KWMidiMappingBox()
{
    ccLabel.reset();
    removeButton.reset();
}

void KWMidiMappingBox::setTarget (juce::Component* newTarget)
{
    target = newTarget;
    setTooltip (newTarget != nullptr ? newTarget->getComponentID() : juce::String());
}

void KWMidiMappingBox::showMapping (std::uint8_t controller)
{
    hasMapping = true;
    ccNumber = controller;
    ccLabel->setText (juce::String (controller), juce::dontSendNotification);
    ccLabel->setVisible (true);
    removeButton->setVisible (true);
    repaint();
}

void KWMidiMappingBox::showNoMapping()
{
    hasMapping = false;
    ccLabel->setVisible (false);
    removeButton->setVisible (false);
    repaint();
}

void KWMidiMappingBox::paintButton (juce::Graphics& g, bool, bool)
{
    const int h = getHeight();

    g.fillAll (juce::Colour (0xff00ffbe).withAlpha ((juce::uint8) 0x33));

    if (hasMapping)
    {
        const auto label = ccLabel->getBounds();
        const int top = trunc (0.6f * (float) h);
        g.setColour (juce::Colour (0xff0a0b0b).withAlpha ((juce::uint8) 0xcc));
        g.fillRect (label.withTrimmedTop (juce::jmin (top, label.getHeight())));
    }

    // The outline shows only in windows tall enough for it to be at least a pixel wide.
    const int parentHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : 0;
    const int line = trunc (0.002f * (float) parentHeight);

    if (line > 0)
    {
        g.setColour (getToggleState() ? juce::Colour (0xffff5a50)
                                      : juce::Colour (0xff1b1c1f).withAlpha ((juce::uint8) 0xb2));
        g.drawRect (getLocalBounds(), line);
    }
}

void KWMidiMappingBox::resized()
{
    const int w = getWidth(), h = getHeight();

    ccLabel->setFont (getCustomFont (0.35f * (float) h, 0.1f));
    ccLabel->setBounds (getLocalBounds());

    const int size = (int) removeButtonSize;
    const int bw = juce::jmin (w, size), bh = juce::jmin (h, size);
    removeButton->setBounds (juce::Rectangle<int> (w - bw, 0, bw, bh).reduced (trunc (0.1f * removeButtonSize)));
}
