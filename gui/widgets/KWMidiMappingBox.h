#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

/** The box the learn overlay lays over one learnable control: a click selects the control's
    function for learning, the bottom shows the bound controller number and the corner holds
    a button that removes the binding. All boxes of an overlay share one radio group, so at
    most one is selected. */
class KWMidiMappingBox : public juce::Button
{
public:
    /** target is the control the box covers; null when it could not be found. */
    explicit KWMidiMappingBox (juce::Component* target);
    ~KWMidiMappingBox() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;

    /** Shows a controller number, 0 included, with the remove button. */
    void showMapping (std::uint8_t controller);

    /** Shows no binding: no number, no remove button. */
    void showNoMapping();

    /** The control covered, or null once it is gone or when none was found. */
    juce::Component* getTarget() const noexcept { return target.getComponent(); }
    void setTarget (juce::Component* newTarget);

    std::unique_ptr<juce::DrawableButton> removeButton;
    std::unique_ptr<juce::Label> ccLabel;
    juce::Component::SafePointer<juce::Component> target;
    std::uint8_t ccNumber = 255;
    float removeButtonSize = 15.0f;
    bool hasMapping = false;

    static constexpr int radioGroup = 145;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiMappingBox)
};
