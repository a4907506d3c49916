#include "KWSequencerPanel.h"

#include "KWIdentifiers.h"

KWSequencerPanel::KWSequencerPanel (KWManager& managerToUse)
    : firstGrid (&managerToUse, false),
      secondGrid (&managerToUse, true),
      manager (&managerToUse)
{
    setBufferedToImage (true);

    for (auto* slider : { &shuffleSlider, &smootherSlider, &dryWetSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearBar);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*slider);
    }

    shuffleSlider.setComponentID ("Shuffle");
    smootherSlider.setComponentID ("Smoother");
    dryWetSlider.setComponentID ("Dry_Wet");

    quantizationBox.setComponentID ("Quantization");
    for (int i = 0; i < 12; ++i)
        quantizationBox.addItem (juce::String (i + 1), i + 1);
    addAndMakeVisible (quantizationBox);

    stereoMonoButton.setComponentID ("Stereo_Mono");
    linkButton.setComponentID ("Link_Sequences");
    factoryPresetsButton.setComponentID ("Factory_Presets");
    midiOutButton.setComponentID ("Midi_Out_Panel");
    copyToRightButton.setComponentID ("Copy_Sequence_To_Right");
    copyToLeftButton.setComponentID ("Copy_Sequence_To_Left");

    for (auto* b : std::initializer_list<juce::Button*> { &stereoMonoButton, &linkButton, &factoryPresetsButton, &midiOutButton })
        b->setClickingTogglesState (true);

    for (auto* c : std::initializer_list<juce::Component*> { &lockAndResetButtons, &densityControl, &firstGrid, &secondGrid,
                                                              &stereoMonoButton, &midiOutButton, &linkButton, &factoryPresetsButton,
                                                              &copyToRightButton, &copyToLeftButton })
        addAndMakeVisible (c);

    secondGrid.setVisible (manager->volume->stereoMode.load());
}

KWSequencerPanel::~KWSequencerPanel() = default;

void KWSequencerPanel::paint (juce::Graphics&) {}

void KWSequencerPanel::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    auto area = getLocalBounds().reduced (W / 40, H / 20);
    auto side = area.removeFromRight (W / 6);
    const int row = side.getHeight() / 8;

    for (auto* c : std::initializer_list<juce::Component*> { &quantizationBox, &lockAndResetButtons, &densityControl,
                                                              &shuffleSlider, &smootherSlider, &dryWetSlider })
        c->setBounds (side.removeFromTop (row).reduced (W / 200, row / 8));

    area.removeFromRight (W / 40);
    auto grids = area.reduced (0, H / 10);

    if (secondGrid.isVisible())
    {
        firstGrid.setBounds (grids.removeFromTop (grids.getHeight() / 2).withTrimmedBottom (H / 40));
        secondGrid.setBounds (grids.withTrimmedTop (H / 40));
    }
    else
    {
        firstGrid.setBounds (grids);
    }
}

void KWSequencerPanel::sliderValueChanged (juce::Slider*) {}

void KWSequencerPanel::comboBoxChanged (juce::ComboBox*) {}

void KWSequencerPanel::buttonClicked (juce::Button*) {}
