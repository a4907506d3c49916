#pragma once

#include "KWLookAndFeel.h"

/** The small combo boxes of the preset rows, the MIDI CC list and the MIDI out overlay: a
    pill with centred text and no arrow, and the grey menu it opens.

    Plain: a grey pill with green text. With darkFill: a dark pill with green text. With
    outlineOnly: a grey outline ring with smaller white text. The menu's font follows the
    height of the box drawn last, so one instance serves one box (or boxes of one height). */
class KWListItemComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    KWListItemComboBoxLAF() = default;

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

    /** (0, 0, W, H) of the box drawn last. */
    juce::Rectangle<float> lastBox;

    /** A dark pill instead of the grey one (the MIDI CC list's channel box). Set by the owner
        right after construction. */
    bool darkFill = false;

    /** Only a grey outline, with white text (the MIDI out overlay). Set by the owner right
        after construction. */
    bool outlineOnly = false;

private:
    JUCE_DECLARE_NON_COPYABLE (KWListItemComboBoxLAF)
};
