#include "KWEditor.h"

#include "KWIdentifiers.h"
#include "KWProcessor.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int slideMs = 150;

/** p per cent of a length, truncated, in single precision. */
int percentOf (int length, float p) { return (int) ((float) length * p * 0.01f); }

juce::ComponentAnimator& animator() { return juce::Desktop::getInstance().getAnimator(); }

/** Every editor of the process, oldest first; message thread only. */
juce::Array<KWEditor*>& openEditors()
{
    static juce::Array<KWEditor*> editors;
    return editors;
}

bool isStandalone() { return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone; }

/** Whether the host keeps its window at least at the size the view opened at: Ardour's window
    for a VST3 view asks the window manager for at least the size the view had when it was put
    on screen, and answers a smaller one by putting its own back. */
bool hostKeepsTheOpeningSize()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3
        && juce::PluginHostType().isArdour();
}

/** Whether the processor is a plug-in's, whose editor a host embeds in its own window. */
bool isInAHost (const juce::AudioProcessor& p)
{
    return p.wrapperType != juce::AudioProcessor::wrapperType_Standalone
        && p.wrapperType != juce::AudioProcessor::wrapperType_Undefined;
}

/** The overlays that slide in over the window and close with a click beside them. */
bool slidesOverMask (KWExtraPanel p)
{
    return p == KWExtraPanel::infoPanel || p == KWExtraPanel::presetsPanel
        || p == KWExtraPanel::settingsPanel || p == KWExtraPanel::tempoPanel;
}
} // namespace

KWEditor::KWEditor (KWProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      manager (p.manager),
      building (std::in_place, p.stateWatcher, true),
      headerPanel (manager),
      controlPanel (manager),
      sequencerPanel (manager),
      quickPresetsPanel (manager),
      midiMappingPanel (manager, *this),
      tempoPanel (manager),
      presetsPanel (manager),
      factoryPresetsPanel (manager),
      midiOutPanel (manager),
      settingsPanel (manager),
      hostKeyboard (*this, isInAHost (p)),
      listDismisser (*this)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (&defaultLAF);
    openEditors().add (this);

    // The window itself holds the keyboard focus that an overlay loses when it slides away or
    // is hidden, so that Return and Space then press no control (Space stays the standalone
    // program's play shortcut). Otherwise the toolkit hands the focus to the first control that
    // takes it: the invisible click area over the logo, which they would press, opening the
    // about overlay.
    setWantsKeyboardFocus (true);

    restoreWindowSize();

    if (hostKeepsTheOpeningSize())
        setHostWindowMinimum (getLocalBounds());

    addComponentListener (this);
    manager.addListener (this);

    for (auto* c : std::initializer_list<juce::Component*> { &headerPanel, &controlPanel, &sequencerPanel, &quickPresetsPanel })
        addAndMakeVisible (c);

    const bool stereo = manager.volume->stereoMode.load();
    sequencerPanel.copyToRightButton.setVisible (stereo);
    sequencerPanel.copyToLeftButton.setVisible (sequencerPanel.copyToRightButton.isVisible());

    addAndMakeVisible (glassReflection);
    glassReflection.setInterceptsMouseClicks (false, false);
    glassReflection.toFront (false);

    addChildComponent (maskButton);

    // While an overlay slides it shows only as a picture of itself, which takes no clicks: a
    // click then (the second of a double click that closed the overlay, say) would reach the
    // steps beneath and change them. So the mask stays up until every slide has ended, and a
    // click on it closes an overlay only when one that slides is open and in place.
    maskButton.onClick = [this]
    {
        if (slidesOverMask (manager.currentExtraPanel.load()) && ! isAnyOverlaySliding())
            manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    };

    infoPanel.transparentButton->onClick = [this] { manager.setCurrenExtraPanel (KWExtraPanel::noPanel); };
    animator().addChangeListener (this);

    for (auto* c : slidingOverlays())
        addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> { &midiMappingPanel, &factoryPresetsPanel, &midiOutPanel })
        addChildComponent (c);

    // Over everything, the overlays included: a press that closes a menu reaches none of them.
    clickGuard.setAlwaysOnTop (true);
    addAndMakeVisible (clickGuard);

    // Building an editor changes no parameter and no model value. A toolkit attachment made
    // off the message thread (hosts build their views on threads of their own) fills its
    // control only later, asynchronously, and anything that notifies the control before then
    // would pass the control's own start value to the parameter. So the controls are attached
    // on the message thread only: at once when the editor is built there, otherwise as soon as
    // the message thread runs, with the parameters' values shown silently meanwhile.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        attachControls();
    }
    else
    {
        createAttachments (false);
        triggerAsyncUpdate();
    }

    // The manager keeps the overlay across editors: one left open in a closed editor closes here.
    manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    showOverlayStateOnButtons();

    // The sequencers are the model's already: reloading them from the tree would drop what
    // the tree does not hold yet (density edits reach it with the next save).
    manager.state.loadState (true);

    building.reset();
}

void KWEditor::attachControls()
{
    createAttachments (true);

    // The grids edit as the lock button shows: an editor opened with lock editing on sets locks.
    const bool flowMode = manager.firstSequencer->flowModeActive.load();
    const bool lockMode = manager.firstSequencer->lockStepsActive.load();

    for (auto* grid : { &sequencerPanel.firstGrid, &sequencerPanel.secondGrid })
    {
        grid->setFlowModeActive (flowMode);
        grid->lockMode = lockMode;
    }

    const auto disintegration = manager.firstSequencer->disintegrationMode.load();
    if (disintegration == KWDisintegrationMode::disintegrationOn || disintegration == KWDisintegrationMode::growOn)
        controlPanel.infinityComponent.toggleButton.setToggleState (true, juce::dontSendNotification);
}

void KWEditor::handleAsyncUpdate()
{
    const KWStateWatcher::QuietScope attaching (processor.stateWatcher, true);

    // The controls go back to where they started, so that attaching tells the panels of every
    // value that differs (the complexity icons, say, follow their slider's notifications) just
    // as it does for an editor built on the message thread.
    for (auto& restore : std::exchange (startValues, {}))
        restore();

    attachControls();
}

KWEditor::~KWEditor()
{
    cancelPendingUpdate();
    storeSizeHeadingFor();
    stopTimer();
    animator().removeChangeListener (this);
    removeComponentListener (this);
    manager.removeListener (this);

    // Learn mode lives in the model, which outlives the editor: left on, it would take every
    // controller that comes in as one to learn, with no window to show it or to end it.
    if (manager.midiLearnActive.load())
        manager.setMidiLearnActive (false, true);

    animator().cancelAnimation (this, false);
    cancelOwnOverlayAnimations();

    // The desktop would fall back to the framework's look for every other open editor: hand
    // the default over to the editor opened last among those still open.
    openEditors().removeFirstMatchingValue (this);
    auto& desktop = juce::Desktop::getInstance();

    if (&desktop.getDefaultLookAndFeel() == &defaultLAF)
        desktop.setDefaultLookAndFeel (openEditors().isEmpty() ? nullptr : &openEditors().getLast()->defaultLAF);
}

//==============================================================================
void KWEditor::createAttachments (bool attach)
{
    using APVTS = juce::AudioProcessorValueTreeState;
    auto& parameters = processor.valueTreeState;
    namespace ids = KWIdentifiers;

    // An attachment tells its control's listeners only when it changes the control's value, so
    // a control that already shows its parameter's value (dry/wet or shuffle at 0, say) would
    // leave its panel uninformed. Those controls announce their value once more after
    // attaching; the model setters they reach ignore a value they already hold, and the
    // attachment does not pass an unchanged value back to the host.
    std::vector<juce::Slider*> slidersToAnnounce;
    std::vector<juce::Button*> buttonsToAnnounce;

    // The parameter's value as its control shows it (as the toolkit's attachments map it).
    const auto plainValue = [&] (const juce::String& id)
    {
        auto* parameter = parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    };

    // Flow mode, complexity, the note value and the infinity toggle are left out: their setters
    // act on an unchanged value too (the infinity toggle would stop a running disintegration),
    // and the parameter bridge has already put the model in line with them.
    const auto attachSlider = [&] (const juce::String& id, juce::Slider& slider, bool announce)
    {
        if (parameters.getParameter (id) == nullptr)
            return;

        if (! attach)
        {
            startValues.push_back ([&slider, v = slider.getValue()] { slider.setValue (v, juce::dontSendNotification); });
            slider.setValue (plainValue (id), juce::dontSendNotification);
            return;
        }

        const auto before = slider.getValue();
        sliderAttachments.push_back (std::make_unique<APVTS::SliderAttachment> (parameters, id, slider));

        if (announce && slider.getValue() == before)
            slidersToAnnounce.push_back (&slider);
    };

    const auto attachButton = [&] (const juce::String& id, juce::Button& button, bool announce)
    {
        if (parameters.getParameter (id) == nullptr)
            return;

        if (! attach)
        {
            startValues.push_back ([&button, on = button.getToggleState()] { button.setToggleState (on, juce::dontSendNotification); });
            button.setToggleState (plainValue (id) >= 0.5f, juce::dontSendNotification);
            return;
        }

        const auto before = button.getToggleState();
        buttonAttachments.push_back (std::make_unique<APVTS::ButtonAttachment> (parameters, id, button));

        if (announce && button.getToggleState() == before)
            buttonsToAnnounce.push_back (&button);
    };

    attachSlider (ids::dryWetAtt, sequencerPanel.dryWetSlider, true);
    attachSlider (ids::smoothAtt, sequencerPanel.smootherSlider, true);
    attachSlider (ids::shuffleAtt, sequencerPanel.shuffleSlider, true);
    attachButton (ids::flowModeAtt, controlPanel.flowModeComponent.switchButton, false);

    if (auto* quantization = parameters.getParameter (ids::qunatizationAtt))
    {
        auto& box = sequencerPanel.quantizationBox;

        if (attach)
        {
            quantizationAttachment = std::make_unique<APVTS::ComboBoxAttachment> (parameters, ids::qunatizationAtt, box);
        }
        else
        {
            startValues.push_back ([&box, i = box.getSelectedItemIndex()] { box.setSelectedItemIndex (i, juce::dontSendNotification); });
            box.setSelectedItemIndex (juce::roundToInt (quantization->getValue() * (float) (box.getNumItems() - 1)),
                                      juce::dontSendNotification);
        }
    }

    attachButton (ids::keyLockAtt, *sequencerPanel.lockAndResetButtons.lockStepsButton, true);
    attachSlider (ids::densityCounterAtt, *sequencerPanel.densityControl.densitySlider, true);
    sequencerPanel.densityControl.reapplyRange();
    attachSlider (ids::complexModeAtt, controlPanel.complexityComponent.complexitySlider, false);
    attachSlider (ids::motionAtt, controlPanel.motionSlider, true);
    attachButton (ids::byPassAtt, controlPanel.byPassComponent.switchButton, true);
    attachButton (ids::infinityButtonAtt, controlPanel.infinityComponent.toggleButton, false);
    attachButton (ids::splitActiveButtonAtt, sequencerPanel.stereoMonoButton, true);
    attachButton (ids::linkSequenceActiveAtt, sequencerPanel.linkButton, true);

    for (auto* slider : slidersToAnnounce)
        announceValue (*slider);

    for (auto* button : buttonsToAnnounce)
        announceValue (*button);
}

void KWEditor::announceValue (juce::Slider& slider)
{
    // A slider notifies only on a change: step aside silently, then back with notification.
    const auto value = slider.getValue();
    const auto aside = value != slider.getMinimum() ? slider.getMinimum() : slider.getMaximum();

    if (aside == value)
        return;

    slider.setValue (aside, juce::dontSendNotification);
    slider.setValue (value, juce::sendNotificationSync);
}

void KWEditor::announceValue (juce::Button& button)
{
    const auto on = button.getToggleState();
    button.setToggleState (! on, juce::dontSendNotification);
    button.setToggleState (on, juce::sendNotificationSync);
}

//==============================================================================
void KWEditor::restoreWindowSize()
{
    // Read only: a state without a stored size keeps none until the editor is resized.
    const auto sizeTree = processor.valueTreeState.state.getChildWithName (KWIdentifiers::windowsSize);

    int width = defaultWidth, height = defaultHeight;

    // The stored size comes from the host's project: a value that is no number reads as 0 and,
    // like every size out of range, is brought inside the limits below.
    const auto storedSize = [&sizeTree] (const juce::Identifier& key)
    {
        const auto v = (double) sizeTree.getProperty (key, 0);
        return std::isfinite (v) ? (int) juce::jlimit (-1.0e6, 1.0e6, v) : 0;
    };

    openedWithStoredSize = sizeTree.hasProperty (KWIdentifiers::windowsWidth);

    if (openedWithStoredSize)
    {
        width = storedSize (KWIdentifiers::windowsWidth);
        height = storedSize (KWIdentifiers::windowsHeight);
    }

    setSize (width, height);
    setResizable (false, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);
}

void KWEditor::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c != this || ! wasResized)
        return;

    if (! finishingCollapse)
        manager.setCurrenExtraPanel (KWExtraPanel::noPanel);

    // The collapse's and the expand's own steps, and whatever a window makes of them as they
    // come, run inside the animation. Such a size is the host's to refuse, and some hosts refuse
    // it only after taking it: Ardour 7.3 lets the view shrink, then puts back the size its
    // window keeps, which never goes below the size the view opened at. It is stored once it
    // has held; a size the user or the host chose is stored at once.
    if (animator().isAnimating (this))
    {
        startTimer (ownSizeSettleMs);
    }
    else
    {
        expandedByButton = false;
        stopTimer();
        storeSize (getWidth(), getHeight());
    }

    updateCollapseButton();
}

void KWEditor::timerCallback()
{
    if (animator().isAnimating (this))
        return;

    stopTimer();
    storeSize (getWidth(), getHeight());
}

void KWEditor::storeSizeHeadingFor()
{
    // An editor closed while it collapses or expands opens next at the size it was heading
    // for: a size on the way is none the user chose. One that has not held long enough yet is
    // where the editor stands as it closes.
    if (animator().isAnimating (this))
    {
        const auto target = animator().getComponentDestination (this);
        storeSize (target.getWidth(), target.getHeight());
    }
    else if (isTimerRunning())
    {
        storeSize (getWidth(), getHeight());
    }
}

void KWEditor::storeSize (int width, int height)
{
    // Hosts pass a view through sizes it could never open at (a new one at 1 x 1, say) before
    // it settles: only a size within the limits is one to open at next time.
    if (width < minWidth || height < minHeight || width > maxWidth || height > maxHeight)
        return;

    // A state that stores no size opens at the default one, so the default size needs no
    // child there: a host that sizes a new view a few times before it settles back where it
    // began leaves such a state as it was.
    auto& root = processor.valueTreeState.state;
    const bool isDefault = width == defaultWidth && height == defaultHeight;

    if (isDefault && ! openedWithStoredSize)
    {
        root.removeChild (root.getChildWithName (KWIdentifiers::windowsSize), nullptr);
    }
    else
    {
        auto sizeTree = root.getOrCreateChildWithName (KWIdentifiers::windowsSize, nullptr);
        sizeTree.setProperty (KWIdentifiers::windowsWidth, width, nullptr);
        sizeTree.setProperty (KWIdentifiers::windowsHeight, height, nullptr);
    }
}

void KWEditor::componentVisibilityChanged (juce::Component&)
{
    // What other instances saved meanwhile shows in the lists; showing or hiding the editor is
    // no change of this instance's for the host to hear of.
    const KWStateWatcher::QuietScope showing (processor.stateWatcher, true);
    manager.state.loadPresetsFile();
}

//==============================================================================
void KWEditor::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    // A slide begun at the old size would carry its overlay to where the old size had it, into
    // the middle of a larger window. It ends first (shown, should it slide under a proxy), then
    // the overlay is parked for this size.
    cancelOwnOverlayAnimations (true);

    maskButton.setBounds (0, percentOf (H, 8.0f), W, juce::jmax (0, H - percentOf (H, 8.0f)));
    clickGuard.setBounds (getLocalBounds());
    clickGuard.setHeldArea (maskButton.getBounds());

    const int m = juce::jmin (W, percentOf (W, 1.0f));
    const int w = W - m - juce::jmin (W - m, m);

    const int hh = juce::jmin (H, percentOf (H, 8.0f));
    headerPanel.setBounds (m, 0, w, hh);
    midiMappingPanel.setBounds (m, hh, w, H - hh);

    int rest = H - hh;
    const int hc = juce::jmin (rest, percentOf (H, 16.0f));
    controlPanel.setBounds (m, hh, w, hc);
    rest -= hc;

    const int g = juce::jmin (rest, percentOf (H, 1.0f));
    rest -= g;

    const int hs = juce::jmin (rest, percentOf (H, 65.0f));
    sequencerPanel.setBounds (m, hh + hc + g, w, hs);
    rest -= hs;

    quickPresetsPanel.setBounds (m, hh + hc + g + hs - percentOf (H, 1.0f), w, rest);

    infoPanelBounds = { 0, 0, W, H };
    infoPanel.setBounds (0, -H, W, H);

    const int tw = percentOf (W, 25.0f);
    const int th = percentOf (H, 15.0f);
    tempoPanelBounds = { (W - tw) / 2, headerPanel.getBottom(), tw, th };
    tempoPanel.setBounds (tempoPanelBounds.getX(), -th, tw, th);

    const auto seq = sequencerPanel.getBounds();
    juce::Rectangle<int> presets (percentOf (W, 58.8f) - percentOf (W, 1.0f), seq.getY(),
                                  W - percentOf (W, 58.8f),
                                  juce::jmax (0, (H - seq.getY()) - percentOf (H, 7.8f)));
    const int inset = percentOf (H, 1.0f);
    presetsPanelBounds = { presets.getX() + inset, presets.getY() + inset,
                           juce::jmax (0, presets.getWidth() - 2 * inset), juce::jmax (0, presets.getHeight() - 2 * inset) };
    presetsPanel.setBounds (presetsPanelBounds.withX (W));

    settingsPanelBounds = presetsPanelBounds;
    settingsPanel.setBounds (settingsPanelBounds.withX (W));

    const int ow = percentOf (W, 97.0f);
    const int oh = percentOf (H, 62.0f);
    const juce::Rectangle<int> overlay (seq.getX() + (seq.getWidth() - ow) / 2,
                                        seq.getY() + (seq.getHeight() - oh) / 2 + percentOf (H, 7.0f),
                                        ow, juce::jmax (0, oh - percentOf (H, 7.0f)));
    factoryPresetsPanel.setBounds (overlay);
    midiOutPanel.setBounds (overlay);

    glassReflection.setBounds (seq.getX() - percentOf (W, 43.5f), juce::jmin (H, seq.getY()),
                               seq.getWidth(), juce::jmax (0, H - seq.getY()));
}

void KWEditor::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff32373d), 0.0f, juce::Colour (0xff1b1c1f), H));
    g.fillAll();

    const auto seq = sequencerPanel.getBounds().toFloat();
    const juce::Rectangle<float> plate (seq.getX(), juce::jmin (H, seq.getY()), seq.getWidth(),
                                        juce::jmax (0.0f, juce::jmax (0.0f, H - seq.getY()) - H * 1.5f * 0.01f));

    g.setColour (juce::Colour (0xff0a0b0b));
    g.fillRoundedRectangle (plate, H * 3.7f * 0.01f);
    g.fillRoundedRectangle (plate.withHeight (juce::jmax (0.0f, plate.getHeight() - H * 0.5f)), H * 1.5f * 0.01f);
    g.fillRoundedRectangle (plate.withWidth (juce::jmax (0.0f, plate.getWidth() - W * 0.5f)), H * 1.5f * 0.01f);

    const float s = juce::jmax (0.0f, plate.getHeight() * 1.7f * 0.01f);
    const float d = seq.getHeight() * 2.2f * 0.01f;
    const float corner = H * 1.5f * 0.01f;

    for (const auto& dot : { juce::Point<float> (plate.getX() + d, plate.getY() + d),
                             juce::Point<float> (plate.getRight() - s - corner, plate.getY() + d),
                             juce::Point<float> (plate.getX() + d, plate.getBottom() - s - corner) })
    {
        const juce::Rectangle<float> square (dot.x, dot.y, s, s);
        drawFadedPill (g, juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (square.getX()),
                                                                    juce::roundToInt (square.getY()),
                                                                    juce::roundToInt (square.getRight()),
                                                                    juce::roundToInt (square.getBottom())));
    }
}

void KWEditor::drawFadedPill (juce::Graphics& g, juce::Rectangle<int> r)
{
    const juce::Colour top (0xff1b1c1f);
    g.setGradientFill (juce::ColourGradient::vertical (top, (float) r.getY(), top.withAlpha ((juce::uint8) 0x33),
                                                       (float) r.getBottom()));
    g.fillRoundedRectangle (r.toFloat(), (float) r.getHeight() * 0.5f);
}

//==============================================================================
void KWEditor::animateComponentTo (juce::Component& c, juce::Rectangle<int> target, bool useProxy)
{
    // One resting where it is to go stays as it is: the animator would hide it under a picture
    // of itself for a tick, which counts as a slide (the mask would come up with it).
    if (c.getBounds() == target && c.isVisible() && ! animator().isAnimating (&c))
        return;

    // The animator's snapshot proxy needs a display to size its image; without one (a headless
    // renderer) the component itself slides.
    const bool haveDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    animator().animateComponent (&c, target, 1.0f, slideMs, useProxy && haveDisplay, 0.0, 0.0);
}

void KWEditor::cancelOwnOverlayAnimations (bool moveToTargets)
{
    for (auto* c : slidingOverlays())
        animator().cancelAnimation (c, moveToTargets);
}

std::array<juce::Component*, 4> KWEditor::slidingOverlays()
{
    return { &infoPanel, &tempoPanel, &presetsPanel, &settingsPanel };
}

bool KWEditor::isAnyOverlaySliding()
{
    for (auto* c : slidingOverlays())
        if (animator().isAnimating (c))
            return true;

    return false;
}

void KWEditor::updateMask()
{
    maskButton.setVisible (slidesOverMask (manager.currentExtraPanel.load()) || isAnyOverlaySliding());
}

void KWEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateMask();
}

void KWEditor::extraPanelChanged (KWExtraPanel p)
{
    // An overlay chosen while the window collapses (a click during the 150 ms) opens at the
    // size the collapse was heading for: the collapse ends at once, and that last resize does
    // not close the overlay as a resize by the user would.
    {
        const juce::ScopedValueSetter<bool> finishing (finishingCollapse, true);
        animator().cancelAnimation (this, true);
    }

    if (manager.currentExtraPanel.load() != p)
        return;

    // The overlay shown until now has closed: if a click closed it, the further clicks of that
    // click must not reach the controls it covered. An overlay that opens takes the clicks
    // meant for it.
    if (p != KWExtraPanel::noPanel)
        clickGuard.stopJudging();
    else if (shownPanel != KWExtraPanel::noPanel)
        clickGuard.clickClosedSomething();

    shownPanel = p;

    cancelOwnOverlayAnimations();

    hideOtherOverlays (p);

    switch (p)
    {
        case KWExtraPanel::noPanel:
            break;

        case KWExtraPanel::infoPanel:
            animateComponentTo (infoPanel, infoPanelBounds, true);
            headerPanel.toFront (false);
            break;

        case KWExtraPanel::presetsPanel:
            presetsPanel.prepareToShow();
            animateComponentTo (presetsPanel, presetsPanelBounds, true);
            break;

        case KWExtraPanel::settingsPanel:
            animateComponentTo (settingsPanel, settingsPanelBounds, true);
            if (isStandalone())
                settingsPanel.refreshInputMono();
            break;

        case KWExtraPanel::tempoPanel:
            tempoPanel.tempoEditor.setText (juce::String ((int) manager.playhead->bpm.load()), true);
            tempoPanel.tempoEditor.toFront (true);
            tempoPanel.tempoEditor.grabKeyboardFocus();
            tempoPanel.tempoEditor.selectAll();
            animateComponentTo (tempoPanel, tempoPanelBounds, true);
            break;

        case KWExtraPanel::factoryPresetsPanel:
            factoryPresetsPanel.setVisible (true);
            factoryPresetsPanel.toFront (true);
            factoryPresetsPanel.refreshFromState();
            glassReflection.setVisible (false);
            break;

        case KWExtraPanel::midiLearnPanel:
            midiMappingPanel.setVisible (true);
            manager.setMidiLearnActive (true, false);
            break;

        case KWExtraPanel::midiOutPanel:
            midiOutPanel.setVisible (true);
            midiOutPanel.toFront (true);
            glassReflection.setVisible (false);
            midiOutPanel.outActive1Changed (manager.midiOut.outActive1.load());
            midiOutPanel.outActive2Changed (manager.midiOut.outActive2.load());
            break;
    }

    updateMask();
    showOverlayStateOnButtons();
}

void KWEditor::midiLearnActiveChanged (bool)
{
    showOverlayStateOnButtons();
}

void KWEditor::showOverlayStateOnButtons()
{
    const auto shown = manager.currentExtraPanel.load();

    const std::pair<juce::Button*, KWExtraPanel> buttons[] = {
        { headerPanel.infoButton.get(), KWExtraPanel::infoPanel },
        { headerPanel.saveButton.get(), KWExtraPanel::presetsPanel },
        { headerPanel.settingsButton.get(), KWExtraPanel::settingsPanel },
        { &sequencerPanel.factoryPresetsButton, KWExtraPanel::factoryPresetsPanel },
        { &sequencerPanel.midiOutButton, KWExtraPanel::midiOutPanel },
    };

    for (const auto& [button, panel] : buttons)
        button->setToggleState (shown == panel, juce::dontSendNotification);

    // Learn mode outlasts its overlay (another overlay, a resize): LEARN shows the mode, so that
    // one click on it always ends it.
    headerPanel.learnButton->setToggleState (manager.midiLearnActive.load(), juce::dontSendNotification);
}

void KWEditor::hideOtherOverlays (KWExtraPanel keep)
{
    const int W = getWidth();
    glassReflection.setVisible (true);

    if (keep != KWExtraPanel::infoPanel)
        animateComponentTo (infoPanel, infoPanelBounds.withY (-infoPanelBounds.getHeight()), true);

    // The plug-ins open the tempo overlay only when told to from outside the header (whose
    // tempo controls take no clicks there), but once open it must close like every other.
    if (keep != KWExtraPanel::tempoPanel)
        animateComponentTo (tempoPanel, tempoPanelBounds.withY (-tempoPanelBounds.getHeight()), true);

    // Before it slides: the picture that slides shows no refusal either.
    if (keep != KWExtraPanel::presetsPanel)
    {
        presetsPanel.prepareToHide();
        animateComponentTo (presetsPanel, presetsPanelBounds.withX (W), true);
    }

    if (keep != KWExtraPanel::settingsPanel)
        animateComponentTo (settingsPanel, settingsPanelBounds.withX (W), true);

    if (keep != KWExtraPanel::factoryPresetsPanel)
        factoryPresetsPanel.setVisible (false);

    if (keep != KWExtraPanel::midiOutPanel)
        midiOutPanel.setVisible (false);

    if (keep != KWExtraPanel::midiLearnPanel)
        midiMappingPanel.setVisible (false);
}

bool KWEditor::fillsTheScreen (juce::Rectangle<int> bounds) const
{
    const auto* display = isShowing() ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds())
                                      : nullptr;

    if (display == nullptr)
        return false;

    // The room the work area leaves the editor inside its window, and the widest editor of the
    // editor's shape that fits it.
    const auto* window = getTopLevelComponent();
    const int roomWidth = display->userArea.getWidth() - (window->getWidth() - getWidth());
    const int roomHeight = display->userArea.getHeight() - (window->getHeight() - getHeight());
    const int widest = juce::jmin (roomWidth, roomHeight * defaultWidth / defaultHeight);

    // Rounded as the window's constrainer rounds the shape.
    return widest < defaultWidth && std::abs (bounds.getWidth() - widest) <= 2;
}

std::pair<juce::Rectangle<int>, bool> KWEditor::collapseButtonTarget (juce::Rectangle<int> bounds) const
{
    const bool isDefault = bounds.getWidth() == defaultWidth && bounds.getHeight() == defaultHeight;
    const bool collapse = isDefault || expandedByButton || fillsTheScreen (bounds);
    auto target = collapse ? bounds.withSize (collapsedWidth, collapsedHeight)
                           : bounds.withSize (defaultWidth, defaultHeight);

    // Below the size the host keeps, the editor would show small in a corner of the host's
    // window, black around it, until the host put that size back.
    target.setSize (juce::jmax (target.getWidth(), hostWindowMinimum.getWidth()),
                    juce::jmax (target.getHeight(), hostWindowMinimum.getHeight()));

    return { target, collapse };
}

void KWEditor::collapseStateChanged()
{
    // A collapse or expand still running ends first, so the size below is where it was heading.
    animator().cancelAnimation (this, true);

    const auto [target, collapse] = collapseButtonTarget (getBounds());
    animateComponentTo (*this, target, false);
    expandedByButton = ! collapse;
    updateCollapseButton();
}

void KWEditor::setHostWindowMinimum (juce::Rectangle<int> minimum)
{
    hostWindowMinimum = minimum;
    updateCollapseButton();
}

void KWEditor::updateCollapseButton()
{
    // Where the host keeps its window at least at the size the editor stands at (Ardour's,
    // with an editor opened at the default size), a press could neither collapse nor expand
    // it: the button shows that it cannot act, rather than doing nothing. A press first ends a
    // collapse or an expand under way, so it counts from where that is heading, in every
    // respect: whether that size fills the screen too. Elsewhere the button always acts.
    bool canAct = true;

    if (! hostWindowMinimum.isEmpty())
    {
        const auto from = animator().isAnimating (this) ? animator().getComponentDestination (this) : getBounds();
        const auto to = collapseButtonTarget (from).first;
        canAct = to.getWidth() != from.getWidth() || to.getHeight() != from.getHeight();
    }

    headerPanel.collapseButton->setEnabled (canAct);
}
