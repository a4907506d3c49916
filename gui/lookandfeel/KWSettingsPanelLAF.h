#pragma once

#include "KWLookAndFeel.h"

/** The look of the MIDI mapping overlay and of the standalone settings page with its
    audio-device selector: green-outlined pill buttons with white text, tick boxes that are a
    green dot when ticked and nothing when not, dark combo boxes with green text and a chevron
    that join the grey menu below them while it is open, labels sized from their height, list
    boxes without background or outline, and a seven-block input level meter whose last block
    is red.

    The menu's font follows the height of the box laid out last, so one instance serves boxes
    of one height. */
class KWSettingsPanelLAF : public juce::LookAndFeel_V4
{
public:
    KWSettingsPanelLAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    /** (0, 0, W, H) of the combo box laid out last. */
    juce::Rectangle<int> lastBox;

private:
    JUCE_DECLARE_NON_COPYABLE (KWSettingsPanelLAF)
};
