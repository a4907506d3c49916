#pragma once

#include "KWControlButtonLAF.h"
#include "KWDensityControlComponent.h"
#include "KWDensitySequencerComponent.h"
#include "KWDisintegrationComponent.h"
#include "KWLockAndResetStepsButtons.h"
#include "KWManager.h"
#include "KWMoveSequenceButtonLAF.h"
#include "KWQuantizationComboLAF.h"
#include "KWRangeBar.h"
#include "KWSequencer.h"
#include "KWSequencerMarkers.h"
#include "KWSequencerSliders.h"
#include "KWSliderBox.h"
#include "KWSliderControlLAF.h"
#include "KWSplitButtonLAF.h"
#include "KWVolume.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The large middle panel: the step grids and density lanes of both sequences, the beat
    markers, the loop range, and the controls that act on the sequences and the mix (note
    value, length, lock editing, density, factory presets, moving and copying, stereo mode and
    linking, MIDI out, disintegrate and grow, shuffle, smoothing and dry/wet).

    It carries control changes to the model and brings its controls in line with model changes
    made elsewhere, without notification, so nothing is sent back. It listens to the first
    sequence only. Every control that MIDI learn can drive is a direct child carrying its
    function's name as component ID, itself or through an invisible placeholder laid over it
    that shows only in learn mode. */
class KWSequencerPanel : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener,
                         public KWRangeBar::Listener,
                         public KWSequencer::Listener,
                         public KWVolume::Listener,
                         public KWManager::Listener
{
public:
    explicit KWSequencerPanel (KWManager& manager);
    ~KWSequencerPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    void rangeBarDragEnded (int first, int last) override;
    void rangeBarValueChanged (KWRangeBar*, int first, int last) override;

    void quantizationChanged (KWNoteLength) override;
    void rangeChanged (std::uint8_t start, std::uint8_t end) override;
    void sequencerLengthChanged (int) override;
    void lockStepsActiveChanged (bool) override;
    void shuffleChanged (float) override;
    void flowModeActiveChanged (bool) override;
    void densityCounterChanged (std::uint8_t) override;
    void disintegrationActiveChanged (bool) override;
    void growActiveChanged (KWDisintegrationMode) override;
    void linkSequenceActiveChanged (bool) override;

    void smootherChanged (float) override;
    void dryWetChanged (float) override;
    void stereoModeChanged (bool) override;

    void midiLearnActiveChanged (bool) override;

    /** The text of a value label: the value in per cent, truncated ("57%" for 0.579). */
    static juce::String percentText (double value);

private:
    KWManager* manager;
    KWSequencer* firstSequencer;
    KWSequencer* secondSequencer;
    KWVolume* volume;
    KWSliderControlLAF sliderLaf;
    KWControlButtonLAF controlButtonLaf;
    KWQuantizationComboLAF quantizationLaf;
    KWMoveSequenceButtonLAF moveLeftLaf { true };
    KWMoveSequenceButtonLAF moveRightLaf { false };
    KWSplitButtonLAF stereoMonoLaf;
    KWSplitButtonLAF linkLaf;

public:
    juce::Slider shuffleSlider;
    juce::Label shuffleNameLabel;
    juce::Label shuffleValueLabel;
    juce::DrawableButton factoryPresetsButton { "factoryPresetsButton", juce::DrawableButton::ImageFitted };
    juce::Slider smootherSlider;
    juce::Label smootherValueLabel;
    juce::Slider dryWetSlider;
    juce::Label dryWetValueLabel;
    KWSliderBox lengthBox;
    juce::ComboBox quantizationBox;
    KWLockAndResetStepsButtons lockAndResetButtons;
    juce::Component keyLockPlaceholder;
    juce::Component keyLockResetPlaceholder;
    KWDensityControlComponent densityControl;
    juce::Component densityResetPlaceholder;
    juce::Component densityCounterPlaceholder;
    juce::Component densityRandomPlaceholder;
    KWSequencerSliders firstGrid;
    KWSequencerSliders secondGrid;
    KWDensitySequencerComponent firstDensityLane;
    KWDensitySequencerComponent secondDensityLane;
    KWRangeBar rangeBar;
    juce::Component rangeLoopLeftPlaceholder;
    juce::Component rangeLoopRightPlaceholder;
    juce::TextButton moveLeftButton;
    juce::TextButton moveRightButton;
    juce::TextButton stereoMonoButton;
    juce::DrawableButton midiOutButton { "midibuttonOut", juce::DrawableButton::ImageFitted };
    KWDisintegrationComponent disintegrationControls;
    juce::Component disintegrationPlaceholder;
    juce::Component growPlaceholder;
    juce::TextButton linkButton;
    juce::DrawableButton copyToRightButton { "copySequence", juce::DrawableButton::ImageFitted };
    juce::DrawableButton copyToLeftButton { "copySequenceBottom", juce::DrawableButton::ImageFitted };
    KWSequencerMarkers markers;

private:
    /** The nine placeholders that show only in learn mode. */
    std::array<juce::Component*, 9> placeholders();

    void updateValueLabel (juce::Slider&);
    void beginTransaction();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSequencerPanel)
};
