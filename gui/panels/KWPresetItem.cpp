/*
 * Builds and lays out one row of the presets list: a centred name label, a quick-slot combo
 * holding "-" and the slots 1 to 16, and image buttons to delete and rename the preset. resized
 * splits the row from the left and the right in proportion to its size, and the name gets whatever
 * width is left.
 */
#include "KWPresetItem.h"

#include "KWResources.h"

KWPresetItem::KWPresetItem()
{
    // The row itself takes no clicks, so they reach the list row beneath, while its children
    // (combo and buttons) still get theirs.
    setInterceptsMouseClicks (false, true);

    auto& resources = KWResources::getInstance();

    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setEditable (false, false, false);
    nameLabel.setMinimumHorizontalScale (1.0f);
    // Clicks on the name fall through as well, so a click or double-click on the text selects or
    // loads; renaming starts from the pencil button instead.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    quickPresetCombo.addItem ("-", 1);

    // A ComboBox item ID cannot be 0, so each slot's ID is the slot plus one: slot 16 gets ID 17.
    for (int slot = 1; slot <= 16; ++slot)
        quickPresetCombo.addItem (juce::String (slot), slot + 1);

    // Set without notification, so no onChange runs before the panel wires one.
    quickPresetCombo.setSelectedId (1, juce::dontSendNotification);
    quickPresetCombo.setLookAndFeel (&comboLAF);
    addAndMakeVisible (quickPresetCombo);

    removeButton.setImages (resources.remove_svg.get(), nullptr, resources.removedown_svg.get());
    addAndMakeVisible (removeButton);

    editTextButton.setImages (resources.pencil_Off_svg.get(), nullptr, resources.pencil_On_svg.get());
    addAndMakeVisible (editTextButton);
}

KWPresetItem::~KWPresetItem()
{
    // The combo keeps a pointer to comboLAF; it is cleared here, before the members are destroyed.
    quickPresetCombo.setLookAndFeel (nullptr);
}

void KWPresetItem::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // With a 400 by 40 row, 12 px come off each side and 6 px off the top and bottom, leaving 376
    // by 28.
    auto area = getLocalBounds().reduced ((int) (0.03f * w), (int) (0.15f * h));

    quickPresetCombo.setBounds (area.removeFromLeft ((int) (0.15f * w)));

    // The buttons take fractions of what is left, not of the row: in the 400 px example the combo
    // takes 60, remove gets 31 of the remaining 316, and rename gets 37 of the 285 after that.
    removeButton.setBounds (area.removeFromRight ((int) ((float) area.getWidth() * 0.10f)));
    removeButton.setEdgeIndent ((int) (0.13f * h));

    editTextButton.setBounds (area.removeFromRight ((int) ((float) area.getWidth() * 0.13f)));
    editTextButton.setEdgeIndent ((int) (0.13f * h));

    const int inset = (int) (0.03f * w);
    nameLabel.setBounds (area.withTrimmedLeft (inset + (int) (0.06f * w)).withTrimmedRight (inset));
    nameLabel.setFont (getCustomFont ((float) nameLabel.getHeight() * 0.85f, 0.1f));
}
