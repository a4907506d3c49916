#pragma once

#include "KWPageButtonLAF.h"
#include "KWManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The overlay with the 40 factory presets, 20 to a page on two pages.

    A click on a preset loads it and marks it as the selected one. The mark (0..39, or
    noPreset) and the page shown are kept in the state tree ("currentActiveFactoryPreset",
    "currentActiveFactoryPresetPage"), so they travel with the host's state. The first change
    of a setting after a load by click clears the mark. A double-click anywhere closes the
    overlay. */
class KWFactoryPresetsPanel : public juce::Component,
                              public KWManager::Listener
{
public:
    explicit KWFactoryPresetsPanel (KWManager& manager);
    ~KWFactoryPresetsPanel() override;

    /** Shows the factory preset and page that the state tree records; called by the editor
        each time the overlay opens. */
    void refreshFromState();

    /** Shows page 0 (presets 0..19) or 1 (presets 20..39) and records it in the state tree. */
    void setPage (juce::uint8 page);

    /** Records index (0..39, or noPreset) as the selected factory preset. */
    void setActivePreset (int index);

    void anyParameterChanged() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numPresets = 40;
    static constexpr int presetsPerPage = 20;

    /** The stored selection that means "no factory preset". */
    static constexpr int noPreset = 255;

    KWManager& manager;

    /** False until the first load by click, and while one runs. */
    bool watchParameterChanges = false;

    KWPageButtonLAF leftArrowLAF, rightArrowLAF, pageIndicatorLAF;

    int currentPreset = 11;

    std::vector<std::unique_ptr<juce::DrawableButton>> presetButtons;
    std::unique_ptr<juce::TextButton> leftArrowButton, rightArrowButton;
    juce::uint8 currentPage = 0;
    std::unique_ptr<juce::TextButton> pageIndicator;

private:
    void presetClicked (int index);
    void showPresetButton (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWFactoryPresetsPanel)
};
