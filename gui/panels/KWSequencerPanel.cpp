/*
 * Lays out and wires the sequencer editor for `firstSequencer`, `secondSequencer` and `volume`:
 * the grids and density lanes, sliders with percent labels, range bar, length and note-value
 * boxes, and mode and copy buttons. User input arrives through the button, slider, combo box and
 * range-bar callbacks, which call setters on the sequencers or `volume`. Reported changes come
 * back through the `*Changed` listener methods, which set widgets with `dontSendNotification` so
 * they do not fire the input callbacks again. Stereo mode shows the second grid, lane, copy and
 * link buttons. MIDI-learn mode shows the transparent placeholders laid over the controls.
 */
#include "KWSequencerPanel.h"

#include "KWIdentifiers.h"
#include "KWPanelGeometry.h"
#include "KWResources.h"

namespace
{
/** int (f × length), the product taken in single precision. */
int fraction (int length, float f) noexcept
{
    // For example, `fraction (1000, 0.88f)` is 880; the result is truncated toward zero.
    return (int) (f * (float) length);
}
} // namespace

KWSequencerPanel::KWSequencerPanel (KWManager& managerToUse)
    : manager (&managerToUse),
      firstSequencer (managerToUse.firstSequencer),
      secondSequencer (managerToUse.secondSequencer),
      volume (managerToUse.volume.get()),
      lengthBox (managerToUse.firstSequencer),
      firstGrid (&managerToUse, false),
      secondGrid (&managerToUse, true),
      firstDensityLane (&managerToUse, managerToUse.firstSequencer, false),
      secondDensityLane (&managerToUse, managerToUse.secondSequencer, true),
      markers (&managerToUse)
{
    namespace ids = KWIdentifiers;
    auto& images = KWResources::getInstance();

    // The factory-presets button uses this look-and-feel, and the flag gives it an outline while
    // toggled on.
    controlButtonLaf.outlineWhenOn = true;
    linkLaf.link = true;

    // Buffered to an image, so a change in layout shows only after a repaint of the panel; see
    // `stereoModeChanged`.
    setBufferedToImage (true);

    // Only the first sequencer is listened to; `densityCounterChanged` and
    // `sequencerLengthChanged` pass its values on to the second.
    firstSequencer->addListener (this);
    volume->addListener (this);
    manager->addListener (this);

    // Read once here for the initial visibility and toggle state; afterwards `stereoModeChanged`
    // keeps them in step.
    const bool stereo = volume->stereoMode.load();

    addAndMakeVisible (firstGrid);
    addChildComponent (secondGrid);
    addAndMakeVisible (firstDensityLane);
    addChildComponent (secondDensityLane);
    secondGrid.setVisible (stereo);
    secondDensityLane.setVisible (stereo);

    // Sliders show no text of their own: `updateValueLabel` writes each value into a separate
    // label as a whole percent.
    const auto setUpSlider = [this] (juce::Slider& slider, const juce::String& id)
    {
        slider.setComponentID (id);
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setLookAndFeel (&sliderLaf);
        addAndMakeVisible (slider);
    };

    const auto setUpLabel = [this] (juce::Label& label, juce::Colour colour)
    {
        label.setJustificationType (juce::Justification::centredBottom);
        label.setColour (juce::Label::textColourId, colour);
        // Labels let clicks through to whatever lies under them.
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };

    const juce::Colour white (0xffffffff);

    setUpSlider (smootherSlider, ids::smoother);
    // The notification is asynchronous, so it reaches `sliderValueChanged` only after the panel
    // registers as the slider's listener at the end of this constructor.
    smootherSlider.setValue (volume->smoother.load(), juce::sendNotificationAsync);
    setUpLabel (smootherValueLabel, white);

    // Hidden until `midiLearnActiveChanged` shows them; the same holds for every placeholder
    // below.
    for (auto* c : { &rangeLoopLeftPlaceholder, &rangeLoopRightPlaceholder })
        addChildComponent (c);

    setUpSlider (shuffleSlider, ids::shuffle);
    shuffleSlider.setValue (0.0, juce::sendNotificationAsync);
    shuffleNameLabel.setText ("Shuffle", juce::dontSendNotification);
    setUpLabel (shuffleNameLabel, juce::Colour (0xff00ff94));
    setUpLabel (shuffleValueLabel, white);

    setUpSlider (dryWetSlider, ids::dryWet);
    setUpLabel (dryWetValueLabel, white);

    addAndMakeVisible (densityControl);
    // The composite widget's inner controls report to this panel, which tells them apart by
    // pointer in `buttonClicked` and `sliderValueChanged`.
    densityControl.densitySlider->addListener (this);
    densityControl.randomDensityButton->addListener (this);
    densityControl.resetButton->addListener (this);

    for (auto* c : { &densityResetPlaceholder, &densityCounterPlaceholder, &densityRandomPlaceholder })
        addChildComponent (c);

    addAndMakeVisible (markers);

    const auto playRange = manager->playhead->getRange();
    addAndMakeVisible (rangeBar);
    // Seeded from the play head's range, truncated to whole steps.
    rangeBar.setRange ((int) playRange.getStart(), (int) playRange.getEnd());
    rangeBar.addListener (this);

    lengthBox.setComponentID (ids::sequencerLenght);
    addAndMakeVisible (lengthBox);
    // Applies the stored length to the length box, both sequencers, the grids' step counts, the
    // density maximum and the range bar.
    sequencerLengthChanged (firstSequencer->sequencerLength.load());
    densityControl.setMaximum (firstSequencer->sequencerLength.load());
    // Re-applies the first sequencer's stored range to both sequencers, so the second starts on
    // the same steps.
    const int rangeStart = firstSequencer->rangeStart.load(), rangeEnd = firstSequencer->rangeEnd.load();
    firstSequencer->setRange (rangeStart, rangeEnd);
    secondSequencer->setRange (rangeStart, rangeEnd);

    // The attachment of the note value maps the parameter to the box by item index: the twelve
    // items are in place before the editor attaches it.
    quantizationBox.setComponentID (ids::quantization);
    quantizationBox.setLookAndFeel (&quantizationLaf);
    quantizationBox.addItemList (quantizationNames, 1);
    // Item IDs are the note-length index plus one, matching the `addItemList` start of 1;
    // quantization 0 selects ID 1.
    quantizationBox.setSelectedId ((int) firstSequencer->quantization.load() + 1, juce::dontSendNotification);
    quantizationBox.addListener (this);
    addAndMakeVisible (quantizationBox);

    addAndMakeVisible (lockAndResetButtons);
    // Null when there is no value tree state or no such parameter; the lock button then starts
    // off.
    const auto* keyLock = manager->valueTreeState != nullptr ? manager->valueTreeState->getRawParameterValue (ids::keyLockAtt) : nullptr;
    lockAndResetButtons.lockStepsButton->setToggleState (keyLock != nullptr && keyLock->load() != 0.0f, juce::dontSendNotification);
    lockAndResetButtons.lockStepsButton->addListener (this);
    lockAndResetButtons.resetStepsButton->addListener (this);

    for (auto* c : { &keyLockPlaceholder, &keyLockResetPlaceholder })
        addChildComponent (c);

    factoryPresetsButton.setComponentID (ids::factoryPresets);
    KWPanelGeometry::setButtonImages (factoryPresetsButton, images.FactoryPresetsOff_svg.get(), nullptr, images.FactoryPresets_svg.get());
    factoryPresetsButton.setLookAndFeel (&controlButtonLaf);

    moveLeftButton.setComponentID (ids::moveSequenceLeft);
    moveLeftButton.setLookAndFeel (&moveLeftLaf);
    moveRightButton.setComponentID (ids::moveSequenceRight);
    moveRightButton.setLookAndFeel (&moveRightLaf);

    stereoMonoButton.setComponentID (ids::stereoMono);
    stereoMonoButton.setLookAndFeel (&stereoMonoLaf);
    stereoMonoButton.setToggleState (stereo, juce::dontSendNotification);

    linkButton.setComponentID (ids::linkSequences);
    linkButton.setLookAndFeel (&linkLaf);

    midiOutButton.setComponentID (ids::midiOutPanel);
    KWPanelGeometry::setButtonImages (midiOutButton, images.midiIcon_Off_svg.get(), nullptr, images.midiIcon_On_svg.get());

    // Only these four keep a toggle state; the move and copy buttons act as plain clicks.
    for (auto* b : std::initializer_list<juce::Button*> { &factoryPresetsButton, &stereoMonoButton, &linkButton, &midiOutButton })
        b->setClickingTogglesState (true);

    for (auto* c : std::initializer_list<juce::Component*> { &factoryPresetsButton, &moveLeftButton, &moveRightButton,
                                                              &stereoMonoButton, &linkButton, &midiOutButton })
        addAndMakeVisible (c);

    addAndMakeVisible (disintegrationControls);
    disintegrationControls.disintegrationButton->addListener (this);
    disintegrationControls.growButton->addListener (this);

    for (auto* c : { &disintegrationPlaceholder, &growPlaceholder })
        addChildComponent (c);

    const auto mode = firstSequencer->disintegrationMode.load();
    // One mode value drives both buttons, so at most one of them starts toggled on.
    disintegrationControls.disintegrationButton->setToggleState (mode == KWDisintegrationMode::disintegrationOn, juce::dontSendNotification);
    disintegrationControls.growButton->setToggleState (mode == KWDisintegrationMode::growOn, juce::dontSendNotification);

    copyToRightButton.setComponentID (ids::copySequenceToRight);
    copyToLeftButton.setComponentID (ids::copySequenceToLeft);

    for (auto* b : { &copyToRightButton, &copyToLeftButton })
    {
        KWPanelGeometry::setButtonImages (*b, images.copy_sequence_svg.get(), images.copy_sequence_pressed_svg.get(), nullptr);
        addAndMakeVisible (b);
    }

    for (auto* b : { &factoryPresetsButton, &midiOutButton, &copyToRightButton, &copyToLeftButton })
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);

    linkButton.setVisible (stereo);

    keyLockPlaceholder.setComponentID (ids::keyLock);
    keyLockResetPlaceholder.setComponentID (ids::keyLockReset);
    densityResetPlaceholder.setComponentID (ids::densityReset);
    densityCounterPlaceholder.setComponentID (ids::densityCounter);
    densityRandomPlaceholder.setComponentID (ids::densityRandom);
    rangeLoopLeftPlaceholder.setComponentID (ids::rangeLoopLeft);
    rangeLoopRightPlaceholder.setComponentID (ids::rangeLoopRight);
    disintegrationPlaceholder.setComponentID (ids::disintegration);
    growPlaceholder.setComponentID (ids::grow);

    // The lock, density and disintegration inner buttons were registered above; this adds the
    // buttons the panel owns directly.
    for (auto* b : std::initializer_list<juce::Button*> { &factoryPresetsButton, &moveLeftButton, &moveRightButton,
                                                           &stereoMonoButton, &midiOutButton, &linkButton,
                                                           &copyToRightButton, &copyToLeftButton })
        b->addListener (this);

    for (auto* s : { &shuffleSlider, &smootherSlider, &dryWetSlider })
    {
        s->addListener (this);
        // Fills each label with the slider's current value, so they do not start empty.
        updateValueLabel (*s);
    }
}

KWSequencerPanel::~KWSequencerPanel()
{
    firstSequencer->removeListener (this);
    volume->removeListener (this);
    manager->removeListener (this);
    rangeBar.removeListener (this);

    // Each component that points at one of the panel's look-and-feel members is detached first, so
    // no look-and-feel is destroyed while a component still refers to it.
    for (auto* c : std::initializer_list<juce::Component*> { &shuffleSlider, &smootherSlider, &dryWetSlider, &factoryPresetsButton,
                                                              &quantizationBox, &moveLeftButton, &moveRightButton,
                                                              &stereoMonoButton, &linkButton })
        c->setLookAndFeel (nullptr);
}

//==============================================================================
std::array<juce::Component*, 9> KWSequencerPanel::placeholders()
{
    // The nine placeholders, in a fixed order, shown and hidden together by
    // `midiLearnActiveChanged`.
    return { &keyLockPlaceholder, &keyLockResetPlaceholder, &densityResetPlaceholder, &densityCounterPlaceholder,
             &densityRandomPlaceholder, &rangeLoopLeftPlaceholder, &rangeLoopRightPlaceholder,
             &disintegrationPlaceholder, &growPlaceholder };
}

juce::String KWSequencerPanel::percentText (double value)
{
    // Truncated, as the box shows whole per cents; the small allowance keeps a value stored
    // in single precision (0.35f is 0.3499999…) from showing one per cent too few.
    return juce::String ((int) (value * 100.0 + 1.0e-4)) + "%";
}

void KWSequencerPanel::updateValueLabel (juce::Slider& slider)
{
    // Any slider other than shuffle or smoother maps to the dry/wet label; only these three
    // sliders are passed in.
    auto& label = &slider == &shuffleSlider ? shuffleValueLabel : &slider == &smootherSlider ? smootherValueLabel : dryWetValueLabel;
    label.setText (percentText (slider.getValue()), juce::dontSendNotification);
}

void KWSequencerPanel::beginTransaction()
{
    // Changes made after this call fall into one new undo step.
    manager->undoManager->beginNewTransaction();
}

//==============================================================================
void KWSequencerPanel::buttonClicked (juce::Button* button)
{
    // Read at click time, so in mono the second sequencer is left untouched by reset, randomize
    // and move.
    const bool stereo = volume->stereoMode.load();
    const bool on = button->getToggleState();

    if (button == lockAndResetButtons.lockStepsButton.get())
    {
        // Only the first sequencer is told; `lockStepsActiveChanged` then updates both grids' lock
        // mode.
        firstSequencer->setLockStepsActive (on);
    }
    else if (button == lockAndResetButtons.resetStepsButton.get())
    {
        // One undo step covers clearing the locked steps and switching locking off.
        beginTransaction();
        firstSequencer->resetLockSteps();
        firstSequencer->setLockStepsActive (false);

        if (stereo)
            secondSequencer->resetLockSteps();
    }
    else if (button == densityControl.randomDensityButton.get())
    {
        beginTransaction();
        firstSequencer->randomizeDensity();

        // When the sequences are linked, the second is not randomized on its own.
        if (stereo && ! firstSequencer->linkSequenceActive.load())
            secondSequencer->randomizeDensity();
    }
    else if (button == densityControl.resetButton.get())
    {
        // Both are reset whatever the stereo mode, with no new undo step.
        firstSequencer->densityReset();
        secondSequencer->densityReset();
    }
    else if (button == &factoryPresetsButton)
    {
        // Toggling on opens the factory-presets panel; toggling off shows no extra panel.
        manager->setCurrenExtraPanel (on ? KWExtraPanel::factoryPresetsPanel : KWExtraPanel::noPanel);
    }
    else if (button == &moveLeftButton || button == &moveRightButton)
    {
        beginTransaction();

        for (auto* sequencer : { firstSequencer, secondSequencer })
        {
            // In mono the loop stops before the second sequencer.
            if (sequencer == secondSequencer && ! stereo)
                break;

            if (button == &moveLeftButton)
                sequencer->moveSequenceLeft();
            else
                sequencer->moveSequenceRight();
        }
    }
    else if (button == &stereoMonoButton)
    {
        volume->setStereoMode (on);
    }
    else if (button == &midiOutButton)
    {
        manager->setCurrenExtraPanel (on ? KWExtraPanel::midiOutPanel : KWExtraPanel::noPanel);
    }
    else if (button == disintegrationControls.disintegrationButton.get())
    {
        // Both sequencers get the same mode; `disintegrationActiveChanged` keeps the grow button
        // from showing on at the same time.
        const auto mode = on ? KWDisintegrationMode::disintegrationOn : KWDisintegrationMode::disintegrationOff;
        firstSequencer->setDisintegrationActive (mode);
        secondSequencer->setDisintegrationActive (mode);
    }
    else if (button == disintegrationControls.growButton.get())
    {
        const auto mode = on ? KWDisintegrationMode::growOn : KWDisintegrationMode::growOff;
        firstSequencer->setGrowActive (mode);
        secondSequencer->setGrowActive (mode);
    }
    else if (button == &linkButton)
    {
        firstSequencer->setLinkSequenceActive (on);
        secondSequencer->setLinkSequenceActive (on);
    }
    else if (button == &copyToRightButton)
    {
        // Each copy button asks its source sequencer to copy: right copies first into second, left
        // copies second into first.
        firstSequencer->copyToOtherSequencer();
    }
    else if (button == &copyToLeftButton)
    {
        secondSequencer->copyToOtherSequencer();
    }
}

void KWSequencerPanel::sliderValueChanged (juce::Slider* slider)
{
    const auto value = (float) slider->getValue();

    if (slider == &shuffleSlider)
    {
        firstSequencer->setShuffle (value);
        secondSequencer->setShuffle (value);
    }
    else if (slider == &smootherSlider)
    {
        volume->setSmoother (value);
    }
    else if (slider == &dryWetSlider)
    {
        volume->setDryWet (value);
    }
    else if (slider == densityControl.densitySlider.get())
    {
        // The density count goes to the first sequencer only; `densityCounterChanged` mirrors it
        // into the second. The early return skips the percent-label update, which this slider does
        // not have.
        firstSequencer->setDensityCounter ((int) slider->getValue());
        return;
    }
    else
    {
        // Sliders not handled here leave no label to update.
        return;
    }

    updateValueLabel (*slider);
}

void KWSequencerPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &quantizationBox)
        return;

    // The selected ID minus one is clamped to a valid note length: an empty selection (ID 0) gives
    // -1, clamped to 0.
    const auto q = (KWNoteLength) juce::jlimit (0, numNoteLengths - 1, quantizationBox.getSelectedId() - 1);

    // The parameter bridge passes the same change on: whichever comes second finds the note
    // value, and the play head re-timed to it, already in place.
    if (firstSequencer->quantization.load() != q || manager->playhead->quantization.load() != q)
        firstSequencer->setQuantization (q);
}

// Called while the bar is dragged: both sequencers follow live and the grids repaint to show the
// new range.
void KWSequencerPanel::rangeBarValueChanged (KWRangeBar*, int first, int last)
{
    firstSequencer->setRange (first, last);
    secondSequencer->setRange (first, last);
    firstGrid.repaint();
    secondGrid.repaint();
}

void KWSequencerPanel::rangeBarDragEnded (int first, int last)
{
    // The final range is committed once, when the drag ends.
    firstSequencer->commitRange (first, last);
    secondSequencer->commitRange (first, last);
}

//==============================================================================
void KWSequencerPanel::quantizationChanged (KWNoteLength q)
{
    // Set without notification, so `comboBoxChanged` does not send the value back.
    quantizationBox.setSelectedId ((int) q + 1, juce::dontSendNotification);
    // Markers switch to triplet spacing when the note-length name contains "T", and are laid out
    // again.
    markers.tripletMode = quantizationNames[(int) q].contains ("T");
    markers.resized();
}

void KWSequencerPanel::rangeChanged (std::uint8_t start, std::uint8_t end)
{
    const int steps = rangeBar.getStepsCount();
    // The start is kept at least two steps, and the end at least one step, below the bar's step
    // count: with 16 steps, a range of 15–20 shows as 14–15.
    rangeBar.setMin (juce::jmin ((int) start, steps - 2), juce::dontSendNotification);
    rangeBar.setMax (juce::jmin ((int) end, steps - 1), juce::dontSendNotification);
}

void KWSequencerPanel::sequencerLengthChanged (int n)
{
    lengthBox.lengthSlider->setValue (n, juce::dontSendNotification);
    firstSequencer->setSequencerLength (n);
    secondSequencer->setSequencerLength (n);

    for (auto* grid : { &firstGrid, &secondGrid })
    {
        // The step count is stored in a byte.
        grid->numSteps = (std::uint8_t) n;
        grid->resized();
    }

    densityControl.setMaximum (n);

    // The bar pulls the range inside the new length and reports it at once, so both
    // sequences end with the range cut to it.
    const bool inside = n <= (int) firstSequencer->rangeEnd.load();
    rangeBar.setStepsCount (n, inside ? juce::sendNotification : juce::dontSendNotification);
}

void KWSequencerPanel::lockStepsActiveChanged (bool on)
{
    lockAndResetButtons.lockStepsButton->setToggleState (on, juce::dontSendNotification);
    // Both grids take the lock mode, whatever the stereo mode.
    firstGrid.lockMode = on;
    secondGrid.lockMode = on;
}

void KWSequencerPanel::shuffleChanged (float v)
{
    shuffleSlider.setValue (v, juce::dontSendNotification);
    updateValueLabel (shuffleSlider);
}

void KWSequencerPanel::flowModeActiveChanged (bool on)
{
    firstGrid.setFlowModeActive (on);
    secondGrid.setFlowModeActive (on);
}

void KWSequencerPanel::densityCounterChanged (std::uint8_t v)
{
    densityControl.densitySlider->setValue (v, juce::dontSendNotification);
    // Keeps the second sequencer's density count equal to the first's.
    secondSequencer->setDensityCounter (v);
}

void KWSequencerPanel::disintegrationActiveChanged (bool on)
{
    disintegrationControls.disintegrationButton->setToggleState (on, juce::dontSendNotification);

    // Turning disintegration on clears the grow button; turning it off leaves grow as it was.
    if (on)
        disintegrationControls.growButton->setToggleState (false, juce::dontSendNotification);
}

void KWSequencerPanel::growActiveChanged (KWDisintegrationMode mode)
{
    const bool on = mode == KWDisintegrationMode::growOn;
    disintegrationControls.growButton->setToggleState (on, juce::dontSendNotification);

    // The mirror of `disintegrationActiveChanged`: turning grow on clears the disintegration
    // button.
    if (on)
        disintegrationControls.disintegrationButton->setToggleState (false, juce::dontSendNotification);
}

void KWSequencerPanel::linkSequenceActiveChanged (bool on)
{
    linkButton.setToggleState (on, juce::dontSendNotification);
}

void KWSequencerPanel::smootherChanged (float v)
{
    smootherSlider.setValue (v, juce::dontSendNotification);
    updateValueLabel (smootherSlider);
}

void KWSequencerPanel::dryWetChanged (float v)
{
    dryWetSlider.setValue (v, juce::dontSendNotification);
    updateValueLabel (dryWetSlider);
}

void KWSequencerPanel::stereoModeChanged (bool on)
{
    for (auto* c : std::initializer_list<juce::Component*> { &secondGrid, &secondDensityLane, &copyToRightButton,
                                                              &copyToLeftButton, &linkButton })
        c->setVisible (on);

    // `resized` reads `volume->stereoMode`, so this relies on the mode already holding the new
    // value when the callback arrives.
    resized();

    // The grids change place under the panel's buffered image. On screen, moving a child
    // repaints what it leaves and where it lands; an editor that is not on screen (hidden by
    // the host, minimised) repaints nothing, and would come back with strips of the old layout.
    repaint();

    if (on)
        secondGrid.repaint();

    stereoMonoButton.setToggleState (on, juce::dontSendNotification);
}

void KWSequencerPanel::midiLearnActiveChanged (bool active)
{
    // All nine placeholders show only while MIDI learn is active, covering the controls they stand
    // for.
    for (auto* c : placeholders())
        c->setVisible (active);
}

//==============================================================================
void KWSequencerPanel::resized()
{
    using KWPanelGeometry::setEdgeIndent;
    using KWPanelGeometry::boundsIn;

    const int W = getWidth();
    const int H = getHeight();
    const bool stereo = volume->stereoMode.load();

    // Grids and lanes.
    const int gw = fraction (W, 0.88f);
    // With W = 1000 and H = 500: gw = 880, gx = 60, gh = 290 and gy = 70 + 105 = 175.
    const int gx = (W - gw) / 2;
    const int gh = fraction (H, 0.58f);
    const int gy = fraction (H, 0.14f) + (H - gh) / 2;
    // In stereo each grid takes 43% of the grid area (124 of 290); in mono the first grid fills
    // it.
    const int gH = stereo ? juce::jmin (gh, fraction (gh, 0.43f)) : gh;
    const int lh = fraction (H, 0.07f);

    firstGrid.setBounds (gx, gy, gw, gH);
    firstDensityLane.setBounds (gx, gy + gH, gw, lh);
    // The second grid's bottom sits 3% of the spare height above the area's bottom: 465 − 4.98
    // gives 460, so y = 336 for a height of 124. In mono this equals gy.
    secondGrid.setBounds (gx, (int) ((float) (gy + gh) - 0.03f * (float) (gh - gH)) - gH, gw, gH);
    secondDensityLane.setBounds (gx, secondGrid.getBottom(), gw, lh);

    const int markerGap = fraction (H, 0.013f);
    // With H = 500 the gap is 6, so the markers sit at y = 143 with height 35 − 12 = 23; the
    // height never goes below 0.
    markers.setBounds (gx, markerGap + fraction (H, 0.274f), gw, juce::jmax (lh - 2 * markerGap, 0));

    // Move and copy buttons.
    const int s = fraction (H, 0.055f);
    // Square move buttons at the grid area's left and right edges, centred on its height: s = 27
    // gives y = 306 and x = 15 and 958.
    moveLeftButton.setBounds (fraction (W, 0.015f), gy + (gh - s) / 2, s, s);
    moveRightButton.setBounds (fraction (W, 0.985f) - s, gy + (gh - s) / 2, s, s);

    const int cx = moveRightButton.getX() + moveRightButton.getWidth() / 2;
    // The copy buttons share the right move button's centre line and sit at the vertical centre of
    // each grid.
    copyToRightButton.setBounds (cx - s / 2, firstGrid.getY() + firstGrid.getHeight() / 2 - s / 2, s, s);
    copyToLeftButton.setBounds (cx - s / 2, secondGrid.getY() + secondGrid.getHeight() / 2 - s / 2, s, s);

    for (auto* b : { &copyToRightButton, &copyToLeftButton })
        setEdgeIndent (*b, fraction (H, 0.009f));

    // Slider row and labels.
    const int sw = fraction (W, 0.20f);
    const int sy = fraction (H, 0.15f);
    const int sh = fraction (H, 0.08f);
    // Shuffle is centred; smoother is aligned to the grid's left edge and dry/wet to its right
    // edge, all 200 × 40 at W = 1000 and H = 500.
    shuffleSlider.setBounds ((W - sw) / 2, sy, sw, sh);
    smootherSlider.setBounds (gx, sy, sw, sh);
    dryWetSlider.setBounds (gx + gw - sw, sy, sw, sh);

    const int nameWidth = fraction (W, 0.07f);
    const int labelHeight = fraction (H, 0.03f);
    const int t = fraction (W, 0.01f);
    // Value labels are two margins narrower than the name label: 70 − 20 = 50 at W = 1000.
    const int valueWidth = juce::jmax (nameWidth - 2 * t, 0);

    // One size for the four labels, at which the name and the widest value fit their boxes.
    const auto textWidth = [] (const juce::Label& label, int width)
    {
        return (float) (width - label.getBorderSize().getLeftAndRight());
    };
    auto labelFont = getCustomFont ((float) H * 0.023f, 0.1f);
    labelFont = fontFittingWidth (labelFont, shuffleNameLabel.getText(), textWidth (shuffleNameLabel, nameWidth));
    // The font shrinks until both "Shuffle" fits the name box and "100%", the widest value, fits
    // the value box.
    labelFont = fontFittingWidth (labelFont, percentText (1.0), textWidth (shuffleValueLabel, valueWidth));

    for (auto* label : { &shuffleNameLabel, &shuffleValueLabel, &smootherValueLabel, &dryWetValueLabel })
        label->setFont (labelFont);

    const auto shuffle = shuffleSlider.getBounds();
    shuffleNameLabel.setBounds (shuffle.getX() - nameWidth, shuffle.getY() + (shuffle.getHeight() - labelHeight) / 2, nameWidth, labelHeight);

    shuffleValueLabel.setBounds (shuffle.getRight() - fraction (W, 0.005f) + t, shuffleNameLabel.getY(), valueWidth, labelHeight);
    smootherValueLabel.setBounds (smootherSlider.getRight() + fraction (W, 0.005f), shuffleNameLabel.getY(), valueWidth, labelHeight);
    dryWetValueLabel.setBounds (dryWetSlider.getRight() + fraction (W, 0.005f), shuffleNameLabel.getY(), valueWidth, labelHeight);

    // Range bar and the placeholders over its ends.
    rangeBar.setBounds (gx, fraction (H, 0.25f), gw, fraction (H, 0.04f));
    const auto bar = rangeBar.getBounds();
    // Each end placeholder covers 10% of the bar: with a width of 880, 88 pixels at each end.
    const int end = fraction (bar.getWidth(), 0.9f);
    rangeLoopLeftPlaceholder.setBounds (bar.getX(), bar.getY(), bar.getWidth() - end, bar.getHeight());
    rangeLoopRightPlaceholder.setBounds (bar.getX() + end, bar.getY(), bar.getWidth() - end, bar.getHeight());

    // Control row.
    const int r = fraction (H, 0.06f);
    const int rw = fraction (W, 0.57f);
    // With W = 1000 and H = 500 the row is 570 × 30 at (189, 30), shifted left of centre by 26.
    juce::Rectangle<int> row ((W - rw) / 2 - fraction (W, 0.026f), r, rw, r);
    const int g = fraction (rw, 0.018f);
    const int item = fraction (W, 0.095f);
    // Each piece is clamped to the width left, so a narrow panel gives zero widths instead of
    // negative ones.
    const auto take = [&row] (int width) { return row.removeFromLeft (juce::jmin (row.getWidth(), width)); };

    quantizationBox.setBounds (take (item));
    take (g);
    lengthBox.setBounds (take (item));
    take (g);
    lockAndResetButtons.setBounds (take (item));
    take (g);

    factoryPresetsButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), item)));
    setEdgeIndent (factoryPresetsButton, fraction (H, 0.20f));
    row.removeFromRight (juce::jmin (row.getWidth(), g));
    // The density control gets whatever remains between the left group and the factory-presets
    // button.
    densityControl.setBounds (row);

    // Placeholders over the inner controls of the composite widgets.
    keyLockPlaceholder.setBounds (boundsIn (*this, *lockAndResetButtons.lockStepsButton));
    keyLockResetPlaceholder.setBounds (boundsIn (*this, *lockAndResetButtons.resetStepsButton));
    densityResetPlaceholder.setBounds (boundsIn (*this, *densityControl.resetButton));
    densityCounterPlaceholder.setBounds (boundsIn (*this, *densityControl.densitySlider));
    densityRandomPlaceholder.setBounds (boundsIn (*this, *densityControl.randomDensityButton));

    // Stereo, link and MIDI out.
    const int a = fraction (W, 0.1388f);
    const int b = fraction (W, 0.0326f);
    // With W = 1000 the stereo button spans x = 32 to 138; its width never goes below 0.
    stereoMonoButton.setBounds (juce::jmin (a, b), r, juce::jmax (a - b, 0), r);
    linkButton.setBounds (stereoMonoButton.getRight(), r, (int) (0.007f * (float) W + (float) stereoMonoButton.getHeight()), r);
    midiOutButton.setBounds (gx + gw - r, r, r, r);
    setEdgeIndent (midiOutButton, fraction (W, 0.004f));

    // Disintegrate and grow.
    const int e = fraction (W, 0.875f);
    const int f = (int) ((float) factoryPresetsButton.getRight() + 0.018f * (float) rw);
    // Runs from just past the factory-presets button (759 + 10 = 769 at W = 1000) to 87.5% of the
    // width, 106 wide; if f passes e the width is 0.
    disintegrationControls.setBounds (juce::jmin (e, f), r, juce::jmax (e - f, 0), r);
    disintegrationPlaceholder.setBounds (boundsIn (*this, *disintegrationControls.disintegrationButton));
    growPlaceholder.setBounds (boundsIn (*this, *disintegrationControls.growButton));
}

void KWSequencerPanel::paint (juce::Graphics& g)
{
    auto& images = KWResources::getInstance();

    const auto dryWet = dryWetSlider.getBounds();
    const auto dryLabel = dryWetValueLabel.getBounds();
    // The wet icon sits left of the dry/wet slider, in a box the size of its value label and on
    // the same row.
    images.WETICON_svg->drawWithin (g, juce::Rectangle<int> (dryWet.getX() - dryLabel.getWidth(), dryLabel.getY(),
                                                             dryLabel.getWidth(), dryLabel.getHeight()).toFloat(),
                                    juce::RectanglePlacement::centred, 1.0f);

    const auto smoother = smootherSlider.getBounds();
    const auto smoothLabel = smootherValueLabel.getBounds();
    // The smooth icon is inset by 15% of the label height on each side: a label height of 15 gives
    // 2 pixels.
    const int e = fraction (smoothLabel.getHeight(), 0.15f);
    images.smoothIcon_svg->drawWithin (g, juce::Rectangle<int> (smoother.getX() - smoothLabel.getWidth() + e, smoothLabel.getY() + e,
                                                                smoothLabel.getWidth() - 2 * e, smoothLabel.getHeight() - 2 * e).toFloat(),
                                       juce::RectanglePlacement::centred, 1.0f);
}
