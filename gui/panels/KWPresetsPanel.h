#pragma once

#include "KWPanelButtonLAF.h"
#include "KWPresetItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KWManager;

/** The overlay that saves the current pattern and settings as a named user preset and lists
    every user preset: a double-click loads one, and each row renames its preset, deletes it or
    puts it on a quick slot.

    The list may be stale: another instance can change the shared presets file at any time. So
    a row stands for its preset's name, never for a position: each change re-reads the file,
    finds the preset by name and leaves it alone when it is gone; the list is redrawn after. */
class KWPresetsPanel : public juce::Component,
                       public juce::ListBoxModel
{
public:
    explicit KWPresetsPanel (KWManager& manager);
    ~KWPresetsPanel() override;

    /** Called by the editor each time the overlay opens: refreshes the list, clears the name
        field and gives it the keyboard focus. */
    void prepareToShow();

    /** Called by the editor as the overlay closes (and whenever another overlay, or none, is
        chosen): a refusal shown goes with it, so the overlay opens next with its SAVE button. */
    void prepareToHide();

    /** Saves under the name in the name field: shows the alert for a name that cannot be a
        preset name, else saves and closes the overlay. An empty name does nothing. */
    void saveClicked();

    /** Takes the presets as the state tree holds them now into the list. */
    void refreshList();

    /** Refreshes the list once the current message has been handled: a row's own button may
        be what asked, and a refresh can delete or re-wire that row. */
    void refreshListLater();

    /** Loads the preset that the row shows (a double-click on it); the overlay stays open. */
    void loadPresetOfRow (int row);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Gives the name field the keyboard focus back when the overlay has slid into place. */
    void visibilityChanged() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    /** The refusal shown over the SAVE button; a click, the next edit of the name or the
        overlay closing hides it. */
    class KWAlertWindow : public juce::Button
    {
    public:
        KWAlertWindow() : juce::Button ({}) {}

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        static constexpr const char* text = "Preset name can't contain special characters.";
    };

    /** A preset as a row knows it: its element name and, for a name a hand-edited file
        repeats, its rank among the presets of that name. */
    struct PresetRef
    {
        juce::Identifier name;
        int rank = 0;
    };

    KWManager& manager;

    KWPanelButtonLAF panelButtonLAF;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::DrawableButton> closeButton;
    std::unique_ptr<juce::Label> saveLabel;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::ListBox> presetsList;
    juce::GlowEffect saveGlow;
    std::unique_ptr<KWAlertWindow> alertWindow;

private:
    /** The index of the preset in the state tree's presets; -1 when it is not there. */
    int findPreset (const PresetRef&);

    /** Re-reads the presets file, then runs change on the preset's current index, if it still
        exists; then refreshes the list. */
    void changePreset (const PresetRef&, const std::function<void (int index)>& change);

    /** The presets the list shows, in the order of the file. */
    std::vector<PresetRef> shownPresets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWPresetsPanel)
};
