#pragma once

#include "KWDensityControlComponent.h"
#include "KWLockAndResetStepsButtons.h"
#include "KWManager.h"
#include "KWSequencer.h"
#include "KWSequencerSliders.h"
#include "KWVolume.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The large middle panel: the step grids and density lanes of both sequences, the loop
    range, and the controls that act on the sequences and the mix. */
class KWSequencerPanel : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener,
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

    juce::Slider shuffleSlider;
    juce::DrawableButton factoryPresetsButton { "factoryPresetsButton", juce::DrawableButton::ImageFitted };
    juce::Slider smootherSlider;
    juce::Slider dryWetSlider;
    juce::ComboBox quantizationBox;
    KWLockAndResetStepsButtons lockAndResetButtons;
    KWDensityControlComponent densityControl;
    KWSequencerSliders firstGrid;
    KWSequencerSliders secondGrid;
    juce::TextButton stereoMonoButton;
    juce::DrawableButton midiOutButton { "midibuttonOut", juce::DrawableButton::ImageFitted };
    juce::TextButton linkButton;
    juce::DrawableButton copyToRightButton { "copySequence", juce::DrawableButton::ImageFitted };
    juce::DrawableButton copyToLeftButton { "copySequenceBottom", juce::DrawableButton::ImageFitted };

private:
    KWManager* manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSequencerPanel)
};
