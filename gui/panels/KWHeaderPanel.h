#pragma once

#include "KWHeaderButtonLAF.h"
#include "KWPlayhead.h"
#include "KWTempoLabelLAF.h"
#include "KWTempoSliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KWManager;

/** The strip at the top of the editor: logo, tempo, undo and redo, the overlay buttons
    (info, presets, settings), MIDI learn and the collapse button.

    In the standalone program the tempo slider and the tempo readout (which opens the tempo
    overlay) take clicks; in the plug-ins the tempo follows the host and both only show it. */
class KWHeaderPanel : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public KWPlayhead::Listener
{
public:
    explicit KWHeaderPanel (KWManager& manager);
    ~KWHeaderPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Shows the new tempo, kept within the slider's 10 to 900 BPM and rounded. */
    void tempoChanged (double bpm) override;

    std::unique_ptr<juce::DrawableButton> collapseButton;

private:
    KWManager& manager;
    KWTempoSliderLAF tempoSliderLAF;
    KWTempoLabelLAF tempoLabelLAF;
    KWHeaderButtonLAF headerButtonLAF;

public:
    std::unique_ptr<juce::Slider> tempoSlider;
    /** Shows the tempo; opens the tempo overlay. */
    std::unique_ptr<juce::TextButton> tempoButton;
    std::unique_ptr<juce::DrawableButton> undoButton;
    std::unique_ptr<juce::DrawableButton> redoButton;
    /** Invisible click area over the logo; opens the info overlay. */
    std::unique_ptr<juce::TextButton> infoButton;
    /** Opens the presets overlay. */
    std::unique_ptr<juce::DrawableButton> saveButton;
    /** Opens the settings overlay. */
    std::unique_ptr<juce::DrawableButton> settingsButton;
    /** Switches MIDI learn on and off. */
    std::unique_ptr<juce::TextButton> learnButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWHeaderPanel)
};
