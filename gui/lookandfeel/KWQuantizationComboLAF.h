#pragma once

#include "KWLookAndFeel.h"

/** The sequencer panel's note-value box: a dark pill with the value in green and a thin
    chevron at its right end (green while the menu is open), and the grey menu it opens.

    The menu's font follows the height of the box drawn last, so one instance serves one box
    (or boxes of one height). */
class KWQuantizationComboLAF : public juce::LookAndFeel_V4
{
public:
    KWQuantizationComboLAF() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** (0, 0, W − d, H) of the box drawn last, d being the chevron's part of its width. */
    juce::Rectangle<float> lastBox;

private:
    JUCE_DECLARE_NON_COPYABLE (KWQuantizationComboLAF)
};
