#pragma once

#include "KWListItemComboBoxLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the presets overlay's list: the preset's quick slot, its name, and buttons to
    rename and delete it. Clicks on the row's free area fall through to the list row beneath
    (selection, double-click). */
class KWPresetItem : public juce::Component
{
public:
    KWPresetItem();
    ~KWPresetItem() override;

    void resized() override;

    KWListItemComboBoxLAF comboLAF;
    juce::Label nameLabel;

    /** "-" (ID 1) or the slot "1" to "16" (IDs 2 to 17): the preset's "quickPresetComboSelected". */
    juce::ComboBox quickPresetCombo;
    juce::DrawableButton removeButton { "remove", juce::DrawableButton::ImageFitted };
    juce::DrawableButton editTextButton { "editText", juce::DrawableButton::ImageFitted };
    bool isSelected = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWPresetItem)
};
