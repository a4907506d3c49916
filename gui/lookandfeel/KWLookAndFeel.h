#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What every look-and-feel, widget and panel of Morvane draws with: the palette, the display
    font and the pill-shaped box behind most small controls.

    The look-and-feel family: each class ends in LAF, derives from juce::LookAndFeel_V4 (two
    value-box looks from juce::LookAndFeel_V2) and overrides only the framework callbacks it
    needs, under the framework's names. An instance is a member, held by value, of the
    component whose controls it draws; the owner sets its flags right after constructing it,
    assigns it to those controls in its own constructor and destroys it with itself. Text is
    drawn with getCustomFont at kerning 0.1 and a height that is a fraction of the control's.
    KWDefaultLAF is the exception: the editor owns it and installs it as the process default.

    The family, with the base each class derives from and who owns it:
      KWDefaultLAF             V4  the editor, installed as the process default
      KWPanelButtonLAF         V4  tempo overlay, presets overlay, standalone notification bar
      KWHeaderButtonLAF        V4  header, MIDI out overlay
      KWTempoLabelLAF          V4  header
      KWSplitButtonLAF         V4  sequencer panel
      KWButtonMonoButtonLAF    V4  standalone settings page
      KWMidiSwitchButtonLAF    V4  MIDI out overlay
      KWDiceButtonLAF          V4  control panel
      KWIncDecButtonsLAF       V4  sequence-length box
      KWControlButtonLAF       V4  sequencer panel, control panel
      KWMoveSequenceButtonLAF  V4  sequencer panel
      KWPageButtonLAF          V4  factory presets overlay
      KWInfinitySliderLAF      V2  density steps, density control, MIDI-out value box, infinity control
      KWBoxSliderLAF           V2  sequence-length box
      KWSliderControlLAF       V4  sequencer panel
      KWTempoSliderLAF         V4  header
      KWQuantizationComboLAF   V4  sequencer panel
      KWListItemComboBoxLAF    V4  preset rows, MIDI CC list, MIDI out overlay
      KWSettingsPanelLAF       V4  MIDI mapping overlay, standalone settings page
*/

/** The palette, as ARGB values. */
namespace KWColours
{
    constexpr juce::uint32 panelBackground = 0xff1b1c1f;   // panels; dark fills of combo boxes and slider tracks; dark text on unlit buttons
    constexpr juce::uint32 accent          = 0xff00ff94;   // lit states, outlines of active controls, values, ticked menu items
    constexpr juce::uint32 secondary       = 0xff32373d;   // idle outlines, unlit text and symbols, popup menus, scroll-bar thumbs
    constexpr juce::uint32 darkest         = 0xff0a0b0b;   // inside of a box, unlit tab buttons, text-editor ellipses
    constexpr juce::uint32 darkFill        = 0xff131314;   // inside of a highlighted box, the dice disc
    constexpr juce::uint32 white           = 0xffffffff;   // text on panels and popup menus
    constexpr juce::uint32 mint            = 0xff52ffb6;   // centre of the dice gradient
    constexpr juce::uint32 lime            = 0xffaeff66;   // step bars
    constexpr juce::uint32 cyanGreen       = 0xff00ffbe;   // MIDI mapping boxes
    constexpr juce::uint32 midGrey         = 0xff6b6b6b;
    constexpr juce::uint32 lightGrey       = 0xff808080;
    constexpr juce::uint32 darkBlueGrey    = 0xff1a1c1f;
    constexpr juce::uint32 red             = 0xffff0000;
}

/** The embedded display font at the given height and extra kerning factor.
    The typeface is made once per process; each call only copies a font. */
juce::Font getCustomFont (float height, float extraKerning);

/** Paints the dark pill with a thin outline that sits behind most small controls.

    The fill is inset by 5 % of the height (truncated), the outline is 6 % of the height thick
    (10 % when highlighted) and only its inner half shows. The clip region is left reduced to
    the pill, so callers draw their content after this call or wrap it in a saved state.
*/
void drawBox (juce::Graphics& g, juce::Rectangle<int> bounds, bool highlighted, bool outlined);

/** The font at a smaller height where needed, so that the text fits the width on one line.
    The fixed texts of the window are sized from the height of their box; in a window of other
    proportions, or in a box made narrow, they shrink instead of being squeezed or cut short. */
juce::Font fontFittingWidth (juce::Font font, const juce::String& text, float width);

/** The font of the text buttons that size their text from their own height: 0.40 of the
    button component's height, whatever height the framework passes. */
juce::Font textButtonFont (const juce::Component& button);

/** The ideal size of a popup-menu item shared by the combo-box looks, for a menu font.

    Without a standard item height (below 1) the item is 1.3 font heights high; otherwise it
    takes the standard height and the font shrinks, where needed, to fit 1.3 times into it.
    The width is the text's width in that font plus the item height. Separators get no
    special size. */
void getIdealMenuItemSize (juce::Font menuFont, const juce::String& text, int standardMenuItemHeight,
                           int& idealWidth, int& idealHeight);

/** Places a value box's own label where the number is drawn (the bounds of the slider drawn
    last), 15 % of their height lower so that its editor's text lines up with the number it
    replaces, and hides the editing outline. The label itself is never drawn. */
void placeValueBoxLabel (juce::Label& label, juce::Rectangle<float> lastBounds);

/** Styles the text editor of a value box: text centred at the top, the given font and text
    colour, a white caret and no shadow. Only values that differ are written, so calling this
    while the editor paints never makes it paint again. */
void styleValueBoxEditor (juce::TextEditor& editor, const juce::Font& font, juce::Colour textColour);

/** Fills the ellipse behind a value box's editor text, sized from the editor's height and the
    bounds of the slider drawn last. */
void fillValueBoxEditorEllipse (juce::Graphics& g, int editorHeight, juce::Rectangle<float> lastBounds, juce::Colour colour);

/** The inside of a popup-menu item, one pixel in from its top and left: (x + 1, y + 1,
    w − 2, h − 2), sizes not below 0. */
juce::Rectangle<int> menuItemInnerArea (juce::Rectangle<int> itemArea);

/** The text box of a popup-menu item: the inner area with a margin on the left and right. */
juce::Rectangle<int> menuItemTextArea (juce::Rectangle<int> innerArea, int margin);

/** A combo box's popup-menu item with centred text: the inner area darkened while highlighted,
    the text green when ticked and white otherwise, a margin of 5 % of the width (5 px at most). */
void drawCentredMenuItem (juce::Graphics& g, juce::Rectangle<int> area, bool isActive, bool isHighlighted,
                          bool isTicked, const juce::String& text, const juce::Font& font);

/** The thin downward chevron of the combo boxes, centred on (cx, cy), 0.3 of the box height
    wide and 0.12 high, in lines one pixel thick. */
void drawChevron (juce::Graphics& g, float cx, float cy, float boxHeight, juce::Colour colour);
