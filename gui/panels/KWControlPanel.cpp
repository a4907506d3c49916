/*
 * Builds the control panel: dice, reset, three direction buttons, the flow, complexity, infinity
 * and bypass sections, and hidden placeholders carrying component IDs. User input leaves through
 * buttonClicked and sliderValueChanged. Parameters go through the processor's parameter bridge,
 * while dice, reset, motion and the counter call the sequencers directly. Changes of the model
 * come back through the listener callbacks, which mostly set controls without notification;
 * complexityChanged is the exception. Layout and paint derive every size from percentages of the
 * panel's width and height.
 */
#include "KWControlPanel.h"

#include "KWPanelGeometry.h"
#include "KWProcessor.h"
#include "KWResources.h"

using KWPanelGeometry::percentOf;

namespace
{
// The counter slider stands for the disintegration stepper while disintegrate or grow runs, and
// for the infinity stepper count otherwise.
bool runsDisintegrationOrGrow (const KWSequencer& sequencer)
{
    const auto mode = sequencer.disintegrationMode.load();
    return mode == KWDisintegrationMode::disintegrationOn || mode == KWDisintegrationMode::growOn;
}

// The direction buttons share radio group 951, so lighting one turns the other two off.
std::unique_ptr<juce::DrawableButton> makeDirectionButton (const juce::String& name, const juce::Drawable* off,
                                                           const juce::Drawable* on, juce::LookAndFeel& laf)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    KWPanelGeometry::setButtonImages (*button, off, nullptr, on);
    button->setClickingTogglesState (true);
    button->setRadioGroupId (951);
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    button->setLookAndFeel (&laf);
    return button;
}
} // namespace

KWControlPanel::KWControlPanel (KWManager& managerToUse)
    : manager (managerToUse),
      firstSequencer (managerToUse.firstSequencer),
      secondSequencer (managerToUse.secondSequencer),
      volume (managerToUse.volume.get())
{
    namespace ids = KWIdentifiers;
    auto& images = KWResources::getInstance();

    controlButtonLAF.highlighted = true;

    // Drawn from a cached image. The panel itself takes no clicks; only its children do.
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, true);

    // The destructor removes each of these three listeners again.
    manager.addListener (this);
    firstSequencer->addListener (this);
    volume->addListener (this);

    diceButton = std::make_unique<juce::TextButton>();
    diceButton->setComponentID (ids::globalDice);
    diceButton->setLookAndFeel (&diceButtonLAF);

    resetDiceButton = std::make_unique<juce::DrawableButton> ("resetDiceButton", juce::DrawableButton::ImageFitted);
    resetDiceButton->setComponentID (ids::resetSequence);
    KWPanelGeometry::setButtonImages (*resetDiceButton, images.RESETOFF_svg.get(), images.RESETON_svg.get(), nullptr);
    resetDiceButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    resetDiceButton->setLookAndFeel (&controlButtonLAF);

    forwardButton = makeDirectionButton ("forwardButton", images.forward_Arrow_off_svg.get(), images.forward_Arrow_on_svg.get(), controlButtonLAF);
    backwardsButton = makeDirectionButton ("backwardsButton", images.Backwards_ArrowOFF_svg.get(), images.Backwards_ArrowON_svg.get(), controlButtonLAF);
    pingPongButton = makeDirectionButton ("pingPongButton", images.pingpong_off_svg.get(), images.pingpong_on_svg.get(), controlButtonLAF);

    // The IDs let the MIDI mapping overlay find the controls. infinityComponent and its toggle
    // placeholder carry the same ID.
    motionPlaceholder.setComponentID (ids::motion);
    flowModeComponent.setComponentID (ids::flowMode);
    complexityComponent.setComponentID (ids::complexity);
    byPassTogglePlaceholder.setComponentID (ids::byPassToggle);
    byPassAcrossPlaceholder.setComponentID (ids::byPassAcross);
    infinityComponent.setComponentID (ids::infinityToggle);
    infinityTogglePlaceholder.setComponentID (ids::infinityToggle);
    infinityCounterPlaceholder.setComponentID (ids::infinityCounter);

    addAndMakeVisible (*diceButton);
    addAndMakeVisible (*forwardButton);
    addAndMakeVisible (*pingPongButton);
    addAndMakeVisible (*backwardsButton);
    // Added hidden; midiLearnActiveChanged shows them only while MIDI learn is active.
    addChildComponent (motionPlaceholder);
    addAndMakeVisible (*resetDiceButton);
    addAndMakeVisible (infinityComponent);
    addChildComponent (infinityCounterPlaceholder);
    addChildComponent (infinityTogglePlaceholder);
    addAndMakeVisible (byPassComponent);
    addChildComponent (byPassTogglePlaceholder);
    addChildComponent (byPassAcrossPlaceholder);
    addAndMakeVisible (complexityComponent);
    addAndMakeVisible (flowModeComponent);

    // Lights the first sequencer's current motion: 0 forward, 1 backwards, anything else
    // ping-pong.
    directionButton ((int) firstSequencer->motion.load()).setToggleState (true, juce::dontSendNotification);

    // Each value change pushes motionAtt through the bridge, then lights the matching direction
    // button without sending a click.
    motionSlider.onValueChange = [this]
    {
        applyParameter (KWIdentifiers::motionAtt);
        directionButton ((int) motionSlider.getValue()).setToggleState (true, juce::dontSendNotification);
    };

    // onStateChange also fires on hover. The comparison with byPassAcross makes only a real change
    // of the press call setByPassAcross: down sets it, and release clears it.
    byPassComponent.acrossButton.onStateChange = [this]
    {
        const bool across = byPassComponent.acrossButton.isDown();

        if (across != volume->byPassAcross.load())
            volume->setByPassAcross (across);
    };

    complexityComponent.onComplexityChanged = [this] (int)
    {
        // The lit button, the parameter and both sequences always agree: a complexity that
        // arrives through the parameter (a restored project, automation) reaches the sequences
        // through the parameter bridge, here or there; whichever comes second finds nothing
        // left to change.
        applyParameter (KWIdentifiers::complexModeAtt);
    };

    // The counter starts from whichever stepper the first sequencer's mode shows. The listener is
    // added first, so if this value differs from the slider's, sliderValueChanged later writes it
    // to both sequencers.
    const auto counter = runsDisintegrationOrGrow (*firstSequencer) ? firstSequencer->disintegrationStepper.load()
                                                                    : firstSequencer->infinityStepperCount.load();
    infinityComponent.counterSlider.addListener (this);
    infinityComponent.counterSlider.setValue (counter, juce::sendNotificationAsync);

    flowModeComponent.setFlowMode (firstSequencer->flowModeActive.load());

    // All of these report to buttonClicked; the complexity buttons are added just below.
    for (auto* b : std::initializer_list<juce::Button*> { diceButton.get(), resetDiceButton.get(), forwardButton.get(),
                                                           backwardsButton.get(), pingPongButton.get(),
                                                           &infinityComponent.toggleButton, &byPassComponent.switchButton,
                                                           &flowModeComponent.switchButton })
        b->addListener (this);

    for (auto& b : complexityComponent.buttons)
        b->addListener (this);
}

KWControlPanel::~KWControlPanel()
{
    // Listeners come off first, so no model callback reaches a control while it is being
    // destroyed.
    firstSequencer->removeListener (this);
    volume->removeListener (this);
    manager.removeListener (this);

    infinityComponent.counterSlider.removeListener (this);
    complexityComponent.onComplexityChanged = nullptr;

    // Released in the destructor body, while the look-and-feel members these buttons point to
    // still exist.
    diceButton.reset();
    resetDiceButton.reset();
    forwardButton.reset();
    backwardsButton.reset();
    pingPongButton.reset();
}

//==============================================================================
juce::Button& KWControlPanel::directionButton (int motion)
{
    // Any other value, negatives included, gives ping-pong.
    if (motion == 0)
        return *forwardButton;

    if (motion == 1)
        return *backwardsButton;

    return *pingPongButton;
}

void KWControlPanel::applyParameter (const juce::String& parameterID)
{
    // With no processor the change is dropped: the control has moved but no parameter follows it.
    if (manager.processor != nullptr)
        manager.processor->parameterBridge.applyCurrentValue (parameterID);
}

void KWControlPanel::buttonClicked (juce::Button* button)
{
    auto& flowSwitch = flowModeComponent.switchButton;

    if (button == &flowSwitch)
    {
        // Pushes flowModeAtt before the section is redrawn from the switch's own state.
        applyParameter (KWIdentifiers::flowModeAtt);
        flowModeComponent.setFlowMode (flowSwitch.getToggleState());
        return;
    }

    if (button == &infinityComponent.toggleButton)
    {
        // The bridge switches renewal only on a change of the section's lit state, which the
        // toggle shows while disintegrate or grow runs too.
        applyParameter (KWIdentifiers::infinityButtonAtt);
        return;
    }

    // Only a complexity button that is now lit acts; one turned off by its radio group returns
    // here. Setting the slider synchronously calls onComplexityChanged, which applies
    // complexModeAtt once; it is then applied again here.
    for (size_t i = 0; i < complexityComponent.buttons.size(); ++i)
    {
        if (button == complexityComponent.buttons[i].get())
        {
            if (! button->getToggleState())
                return;

            complexityComponent.complexitySlider.setValue ((double) i, juce::sendNotificationSync);
            applyParameter (KWIdentifiers::complexModeAtt);
            return;
        }
    }

    if (button == diceButton.get())
    {
        // One undo transaction covers the dice. The second sequence is diced only when the
        // sequences are not linked.
        manager.undoManager->beginNewTransaction();
        firstSequencer->dice();

        if (! firstSequencer->linkSequenceActive.load())
            secondSequencer->dice();
    }
    else if (button == forwardButton.get() || button == backwardsButton.get() || button == pingPongButton.get())
    {
        // Forward gives 0, backwards 1 and ping-pong 2, the same order directionButton reads.
        const int motion = button == forwardButton.get() ? 0 : button == backwardsButton.get() ? 1 : 2;
        motionSlider.setValue (motion, juce::sendNotificationSync);

        // The slider may already hold this value while the model moved on (MIDI learn sets the
        // motion without the parameter); the setter ignores an unchanged motion.
        firstSequencer->setMotion ((KWMotion) motion);
    }
    else if (button == resetDiceButton.get())
    {
        // Both resets share one undo transaction.
        manager.undoManager->beginNewTransaction();
        firstSequencer->resetSequencer();
        secondSequencer->resetSequencer();
    }
    else if (button == &byPassComponent.switchButton)
    {
        applyParameter (KWIdentifiers::byPassAtt);
    }
}

void KWControlPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &infinityComponent.counterSlider)
        return;

    // The slider value is truncated to an int.
    const auto n = (int) slider->getValue();

    // Both sequencers get the same count, written to the stepper that the first sequencer's mode
    // selects.
    if (runsDisintegrationOrGrow (*firstSequencer))
    {
        firstSequencer->setDisintegrationStepper (n);
        secondSequencer->setDisintegrationStepper (n);
    }
    else
    {
        firstSequencer->setInfinityStepperCount (n);
        secondSequencer->setInfinityStepperCount (n);
    }
}

//==============================================================================
void KWControlPanel::midiLearnActiveChanged (bool active)
{
    // Shown only during MIDI learn; resized places each one over the control it stands for.
    for (auto* c : { &motionPlaceholder, &byPassTogglePlaceholder, &byPassAcrossPlaceholder,
                     &infinityTogglePlaceholder, &infinityCounterPlaceholder })
        c->setVisible (active);
}

void KWControlPanel::motionChanged (KWMotion motion)
{
    // Without notification, so a motion coming from the model never reaches buttonClicked.
    directionButton ((int) motion).setToggleState (true, juce::dontSendNotification);
}

void KWControlPanel::flowModeActiveChanged (bool on)
{
    flowModeComponent.setFlowMode (on);
}

void KWControlPanel::complexityChanged (KWComplexity c)
{
    // The one control set with notification, so that "complexModeAtt" follows the model.
    complexityComponent.complexitySlider.setValue ((double) (int) c, juce::sendNotificationSync);
}

void KWControlPanel::infinityActiveChanged (bool on)
{
    // Both are set without notification, so neither reaches buttonClicked or sliderValueChanged.
    infinityComponent.toggleButton.setToggleState (on, juce::dontSendNotification);
    infinityComponent.counterSlider.setValue (firstSequencer->infinityStepperCount.load(), juce::dontSendNotification);
}

void KWControlPanel::infinityStepperCountChanged (int n)
{
    infinityComponent.counterSlider.setValue (n, juce::dontSendNotification);
}

void KWControlPanel::disintegrationStepperChanged (int n)
{
    infinityComponent.counterSlider.setValue (n, juce::dontSendNotification);
}

void KWControlPanel::disintegrationActiveChanged (bool on)
{
    // Only a switch to on changes the counter; when disintegration stops, the slider keeps its
    // value.
    if (on)
        infinityComponent.counterSlider.setValue (firstSequencer->disintegrationStepper.load(), juce::dontSendNotification);
}

void KWControlPanel::growActiveChanged (KWDisintegrationMode mode)
{
    if (mode == KWDisintegrationMode::growOn)
        infinityComponent.counterSlider.setValue (firstSequencer->disintegrationStepper.load(), juce::dontSendNotification);
}

void KWControlPanel::byPassActiveChanged (bool on)
{
    byPassComponent.switchButton.setToggleState (on, juce::dontSendNotification);
}

//==============================================================================
void KWControlPanel::resized()
{
    using KWPanelGeometry::setEdgeIndent;

    const int W = getWidth();
    const int H = getHeight();

    // The dice is a centred square, 55% of the shorter side. At 1000 × 200 it is 110 pixels at
    // (445, 45).
    const int s = (int) juce::jmin ((float) W * 0.55f, (float) H * 0.55f);
    diceButton->setBounds ((W - s) / 2, (H - s) / 2, s, s);

    // D is the dice square shrunk on every side by 17% of the height, never below zero. With H =
    // 200, d = 34 and D is 42 pixels wide.
    const int d = percentOf (H, 17.0f);
    const auto dice = diceButton->getBounds();
    const juce::Rectangle<int> D (dice.getX() + d, dice.getY() + d, juce::jmax (0, s - 2 * d), juce::jmax (0, s - 2 * d));

    // Ping-pong sits at D shifted left by 6.2% of the width. Backwards and forward each step
    // another 4.4% further left.
    pingPongButton->setBounds (D.translated (-percentOf (W, 6.2f), 0));
    setEdgeIndent (*pingPongButton, percentOf (H, 5.0f));
    backwardsButton->setBounds (pingPongButton->getBounds().translated (-percentOf (W, 4.4f), 0));
    setEdgeIndent (*backwardsButton, percentOf (H, 8.0f));
    forwardButton->setBounds (backwardsButton->getBounds().translated (-percentOf (W, 4.4f), 0));
    setEdgeIndent (*forwardButton, percentOf (H, 8.0f));

    // One placeholder spans all three direction buttons, from forward's left edge to ping-pong's
    // right edge.
    motionPlaceholder.setBounds (forwardButton->getX(), forwardButton->getY(),
                                 pingPongButton->getRight() - forwardButton->getX(), forwardButton->getHeight());

    // Reset sits at D shifted right by 6.2% of the width, mirroring ping-pong.
    resetDiceButton->setBounds (D.translated (percentOf (W, 6.2f), 0));
    setEdgeIndent (*resetDiceButton, percentOf (H, 6.0f));

    flowModeComponent.setBounds (percentOf (W, 2.0f), (H - percentOf (H, 27.0f)) / 2, percentOf (W, 12.0f), percentOf (H, 27.0f));

    const int iw = percentOf (W, 13.0f);
    const int ih = percentOf (H, 24.0f);
    // The infinity section ends at 97% of the width and is centred vertically. The bypass and
    // complexity sections take their row from it.
    infinityComponent.setBounds (percentOf (W, 97.0f) - iw, (H - ih) / 2, iw, ih);

    const int narrow = percentOf (W, 1.8f);
    const auto infinity = infinityComponent.getBounds();
    // Bypass keeps the infinity box's height, loses 1.8% of the width on each side and moves 15%
    // of the width to the left.
    byPassComponent.setBounds (infinity.getX() + narrow - percentOf (W, 15.0f), infinity.getY(),
                               juce::jmax (0, infinity.getWidth() - 2 * narrow), infinity.getHeight());

    complexityComponent.setBounds (percentOf (W, 1.0f) + percentOf (W, 14.5f), infinity.getY(),
                                   infinity.getWidth() - 2 * percentOf (W, 1.0f), infinity.getHeight());

    using KWPanelGeometry::boundsIn;
    // Each placeholder is set to its real control's bounds, taken through its section into this
    // panel.
    byPassTogglePlaceholder.setBounds (boundsIn (*this, byPassComponent.switchButton));
    byPassAcrossPlaceholder.setBounds (boundsIn (*this, byPassComponent.acrossButton));
    infinityTogglePlaceholder.setBounds (boundsIn (*this, infinityComponent.toggleButton));
    infinityCounterPlaceholder.setBounds (boundsIn (*this, infinityComponent.counterSlider));
}

void KWControlPanel::paint (juce::Graphics& g)
{
    const auto H = (float) getHeight();

    juce::Path clip;
    // Clips everything to a rounded rectangle with a corner radius of 10% of the height.
    clip.addRoundedRectangle (getLocalBounds().toFloat(), H * 0.10f);
    g.reduceClipRegion (clip);

    KWResources::getInstance().DotsPattern_svg->drawWithin (g, getLocalBounds().toFloat(),
                                                            juce::RectanglePlacement::fillDestination, 1.0f);

    // Each round button gets a plate 5% of its height larger on every side. First comes a solid
    // grey fill, then a vertical gradient from a translucent dark top to the same grey at 80% of
    // the height.
    for (auto* b : std::initializer_list<juce::Component*> { forwardButton.get(), backwardsButton.get(),
                                                              pingPongButton.get(), resetDiceButton.get() })
    {
        const auto r = b->getBounds().toFloat();
        const auto c = r.getHeight() * 0.05f;

        g.setColour (juce::Colour (0xff32373d));
        g.fillEllipse (r.expanded (c));

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1b1c1f).withAlpha ((juce::uint8) 0xb2), r.getY(),
                                                           juce::Colour (0xff32373d),
                                                           r.getY() + juce::jmax (0.0f, r.getHeight() - r.getHeight() * 0.2f)));
        g.fillEllipse (r.expanded (c));
    }

    const std::initializer_list<juce::Component*> boxes { &infinityComponent, &byPassComponent, &complexityComponent };
    // The boxes behind the three sections reach 4% of the height past them on every side.
    const int grow = percentOf (getHeight(), 4.0f);

    g.setColour (juce::Colour (0xff32373d));

    for (auto* c : boxes)
    {
        const auto r = c->getBounds();
        const juce::Rectangle<int> box (r.getX() - grow, r.getY() - grow,
                                        juce::jmax (0, r.getWidth() + 2 * grow), juce::jmax (0, r.getHeight() + 2 * grow));
        g.fillRoundedRectangle (box.toFloat(), H * 0.16f);
    }

    // The shadows are drawn after all boxes are filled, so they paint over them. Each shadow path
    // is its section's bounds shifted left by 1% of the width and down by 5% of the height.
    for (auto* c : boxes)
    {
        shadow = juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x80), 25,
                                   { percentOf (getWidth(), 1.0f), percentOf (getHeight(), 0.7f) });

        const auto r = c->getBounds();
        juce::Path p;
        p.addRoundedRectangle ((float) (r.getX() - percentOf (getWidth(), 1.0f)), (float) (r.getY() + percentOf (getHeight(), 5.0f)),
                               (float) r.getWidth(), (float) r.getHeight(), H * 0.08f);
        shadow.drawForPath (g, p);
    }
}
