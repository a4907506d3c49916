#pragma once

#include "KWListItemComboBoxLAF.h"
#include "KWMidiLearnManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KWManager;

/** One row of the controller list: the name of a learnable function and a box that assigns
    it a controller number ("-" for none). */
class ccItem : public juce::Component
{
public:
    ccItem();
    ~ccItem() override;

    void resized() override;

    juce::Label label;
    std::unique_ptr<juce::ComboBox> box;
    KWListItemComboBoxLAF comboLAF;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ccItem)
};

/** The scrolling list of every learnable function with the controller it is bound to.

    It follows the learn map: a binding learned, removed or chosen in a row shows in every row
    without a scroll. The refresh runs after the change that asked for it has returned, since
    it may replace the row whose handler is still running. */
class KWMidiCCListBox : public juce::Component,
                        public juce::ListBoxModel,
                        private KWMidiLearnManager::Listener,
                        private juce::AsyncUpdater
{
public:
    explicit KWMidiCCListBox (KWManager* manager);
    ~KWMidiCCListBox() override;

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;

    /** Re-reads the learn map into every row shown, now. */
    void refreshRows();

    std::unique_ptr<juce::ListBox> listBox;
    KWManager* manager;

private:
    void mappingChanged (std::uint8_t, std::uint8_t) override;
    void mappingRemoved (std::uint8_t) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMidiCCListBox)
};
