#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KWManager;

/** The overlay that lists, saves, loads, renames and deletes the user presets. */
class KWPresetsPanel : public juce::Component,
                       public juce::ListBoxModel
{
public:
    explicit KWPresetsPanel (KWManager& manager);
    ~KWPresetsPanel() override;

    /** Called by the editor each time the overlay opens: refreshes the list, clears the name
        field and gives it the keyboard focus. */
    void prepareToShow();

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;

private:
    KWManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWPresetsPanel)
};
