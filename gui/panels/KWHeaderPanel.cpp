/*
 * Builds the editor's top strip of controls, lays them out in proportion to the panel's size, and
 * passes their clicks to the manager. The constructor creates every control, lets the tempo
 * controls take clicks only in the standalone program, seeds the slider from the play head, and
 * only then registers as listener of the buttons, the slider and the play head. Clicks choose the
 * overlay the manager shows or start collapse, undo, redo or MIDI learn. Slider moves set the play
 * head's tempo unless it follows the host, and tempo changes from the play head update the slider
 * and readout without notifying back.
 */
#include "KWHeaderPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"
#include "KWPanelGeometry.h"
#include "KWResources.h"

using KWPanelGeometry::percentOf;

namespace
{
// Decides whether the tempo slider and readout take clicks.
bool isStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}

// Any of the three images may be null; callers pass nullptr for the on image of buttons that do
// not toggle.
std::unique_ptr<juce::DrawableButton> makeImageButton (const juce::String& name, const juce::Drawable* normal,
                                                       const juce::Drawable* down, const juce::Drawable* on)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    KWPanelGeometry::setButtonImages (*button, normal, down, on);
    return button;
}
} // namespace

KWHeaderPanel::KWHeaderPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    // The panel's rendering is cached in an image and drawn again only when it is repainted.
    setBufferedToImage (true);
    auto& images = KWResources::getInstance();

    collapseButton = makeImageButton ("collapseButton", images.collapseinactive_svg.get(), images.collapseactive_svg.get(), nullptr);

    tempoSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // Whole steps from 10 to 900, so any tempo stored here is clamped and rounded: 120.4 becomes
    // 120, and 950 becomes 900.
    tempoSlider->setRange (10.0, 900.0, 1.0);
    tempoSlider->setLookAndFeel (&tempoSliderLAF);

    tempoButton = std::make_unique<juce::TextButton> ("tempoButton");
    tempoButton->setLookAndFeel (&tempoLabelLAF);

    undoButton = makeImageButton ("undoButton", images.undoOff_svg.get(), images.undoOn_svg.get(), nullptr);
    redoButton = makeImageButton ("redoButton", images.redoOff_svg.get(), images.redoOn_svg.get(), nullptr);

    infoButton = std::make_unique<juce::TextButton>();
    // Toggling lets buttonClicked read the state after the click: on asks for the info overlay,
    // off for none.
    infoButton->setClickingTogglesState (true);
    infoButton->setLookAndFeel (&headerButtonLAF);

    saveButton = makeImageButton ("saveButton", images.save_svg.get(), images.savedown_svg.get(), images.savedown_svg.get());
    settingsButton = makeImageButton ("settingsButton", images.settings_svg.get(), images.settingsdown_svg.get(),
                                      images.settingsdown_svg.get());

    // Like the info button, these toggle so that their state picks their overlay or none.
    for (auto* b : { saveButton.get(), settingsButton.get() })
        b->setClickingTogglesState (true);

    // With a transparent on background, only the on image marks the toggled state.
    for (auto* b : { collapseButton.get(), saveButton.get(), settingsButton.get() })
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);

    learnButton = std::make_unique<juce::TextButton> ("LEARN");
    learnButton->setButtonText ("LEARN");
    learnButton->setClickingTogglesState (true);
    learnButton->setLookAndFeel (&headerButtonLAF);

    for (auto* c : std::initializer_list<juce::Component*> { infoButton.get(), tempoSlider.get(), tempoButton.get(),
                                                              saveButton.get(), settingsButton.get(), collapseButton.get(),
                                                              undoButton.get(), redoButton.get(), learnButton.get() })
        addAndMakeVisible (c);

    // The tempo follows the host in the plug-ins: there the tempo controls only show it.
    const bool tempoEditable = isStandalone();
    // With false, clicks fall through to what lies beneath, so in a plug-in the slider and readout
    // only display the tempo.
    tempoSlider->setInterceptsMouseClicks (tempoEditable, false);
    tempoButton->setInterceptsMouseClicks (tempoEditable, false);

    // Posted before the panel listens, so the slider's rounded tempo reaches the play head
    // after construction.
    tempoSlider->setValue (manager.playhead->bpm.load(), juce::sendNotificationAsync);
    // The readout is set from the slider's already clamped and rounded value, because the panel is
    // not yet a play head listener and tempoChanged has not run.
    tempoButton->setButtonText (juce::String (juce::roundToInt (tempoSlider->getValue())));

    for (auto* b : std::initializer_list<juce::Button*> { infoButton.get(), tempoButton.get(), saveButton.get(),
                                                           settingsButton.get(), collapseButton.get(), undoButton.get(),
                                                           redoButton.get(), learnButton.get() })
        b->addListener (this);

    tempoSlider->addListener (this);
    // Registered last because tempoChanged writes into tempoSlider and tempoButton, which must
    // exist by then.
    manager.playhead->addListener (this);
}

KWHeaderPanel::~KWHeaderPanel()
{
    // Removed first, so the play head keeps no pointer to a panel whose controls are being
    // released.
    manager.playhead->removeListener (this);

    // Releasing the controls in the destructor body deletes them while the look-and-feel members
    // they point to still exist; collapseButton is declared before those members and would
    // otherwise outlive them.
    collapseButton.reset();
    tempoSlider.reset();
    tempoButton.reset();
    undoButton.reset();
    redoButton.reset();
    infoButton.reset();
    saveButton.reset();
    settingsButton.reset();
    learnButton.reset();
}

//==============================================================================
void KWHeaderPanel::buttonClicked (juce::Button* button)
{
    // For toggling buttons the state is read after the click: a second click on settings turns it
    // off and yields noPanel.
    const auto panelFor = [button] (KWExtraPanel panel) { return button->getToggleState() ? panel : KWExtraPanel::noPanel; };

    // tempoButton does not toggle, so each of its clicks asks for the tempo overlay; learnButton
    // passes its new toggle state to the manager.
    if (button == infoButton.get())
        manager.setCurrenExtraPanel (panelFor (KWExtraPanel::infoPanel));
    else if (button == tempoButton.get())
        manager.setCurrenExtraPanel (KWExtraPanel::tempoPanel);
    else if (button == saveButton.get())
        manager.setCurrenExtraPanel (panelFor (KWExtraPanel::presetsPanel));
    else if (button == settingsButton.get())
        manager.setCurrenExtraPanel (panelFor (KWExtraPanel::settingsPanel));
    else if (button == collapseButton.get())
        manager.setCollapseState();
    else if (button == undoButton.get())
        manager.state.undo();
    else if (button == redoButton.get())
        manager.state.redo();
    else if (button == learnButton.get())
        manager.setMidiLearnActive (learnButton->getToggleState(), true);
}

// Called for slider changes made with notification; tempoChanged sets the slider without one, so a
// play head update is not written back here.
void KWHeaderPanel::sliderValueChanged (juce::Slider* slider)
{
    // Only the standalone program has a tempo of its own to set. A plug-in's play head takes
    // the host's tempo every block; writing the rounded display value there would only make
    // it flicker between the two.
    if (slider == tempoSlider.get() && ! manager.playhead->syncToHost)
        manager.playhead->setTempo (tempoSlider->getValue());
}

void KWHeaderPanel::tempoChanged (double bpm)
{
    // dontSendNotification keeps sliderValueChanged from echoing the tempo to the play head. The
    // readout uses the slider's value rather than bpm, so it shows the clamped and rounded tempo,
    // 900 for 1000.
    tempoSlider->setValue (bpm, juce::dontSendNotification);
    tempoButton->setButtonText (juce::String (juce::roundToInt (tempoSlider->getValue())));
}

//==============================================================================
void KWHeaderPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    const int m = percentOf (W, 2.0f);
    // area is the width less a margin of m on each side; jmax keeps it non-negative when the panel
    // is tiny.
    juce::Rectangle<int> area (m, 0, juce::jmax (0, W - 2 * m), juce::jmax (0, H));

    const int sliderWidth = percentOf (W, 15.0f);
    const int sliderHeight = percentOf (H, 80.0f);
    // The slider is centred across area and centred vertically in the panel.
    tempoSlider->setBounds (m + (area.getWidth() - sliderWidth) / 2, (H - sliderHeight) / 2, sliderWidth, sliderHeight);

    const int tempoHeight = percentOf (H, 70.0f);
    // The readout sits just right of the slider and moves with it.
    tempoButton->setBounds (tempoSlider->getRight(), (H - tempoHeight) / 2, percentOf (W, 6.0f), tempoHeight);

    // jmin keeps each removal within what area still has left. The info button is shifted left
    // past the margin so that it lies over the logo drawn in paint.
    const auto info = area.removeFromLeft (juce::jmin (area.getWidth(), percentOf (W, 15.0f)));
    infoButton->setBounds (info.getX() - percentOf (W, 1.4f), 0, info.getWidth(), H);

    using KWPanelGeometry::setEdgeIndent;

    // The right-hand buttons are cut from the right of area in this order: collapse outermost,
    // then settings, then save.
    collapseButton->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), (int) ((float) W * 0.035f))));
    setEdgeIndent (*collapseButton, percentOf (H, 16.0f));

    settingsButton->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), percentOf (W, 4.0f))));
    setEdgeIndent (*settingsButton, percentOf (H, 20.0f));

    saveButton->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), percentOf (W, 4.0f))));
    setEdgeIndent (*saveButton, percentOf (H, 18.0f));

    // Undo and redo are squares sized by the height and placed at a fixed share of the width,
    // independent of area's cuts above.
    const int side = percentOf (H, 60.0f);
    undoButton->setBounds (percentOf (W, 71.0f), (H - side) / 2, side, side);
    redoButton->setBounds (undoButton->getRight(), (H - side) / 2, side, side);

    for (auto* b : { undoButton.get(), redoButton.get() })
        setEdgeIndent (*b, percentOf (H, 14.0f));

    // LEARN takes about 5.5 % of the width at its font: its box is 6 % wide, centred where a
    // narrower one would be, so the word keeps its size in a 4:3 window.
    const int learnHeight = percentOf (H, 62.0f);
    learnButton->setBounds (percentOf (W, 30.0f), (H - learnHeight) / 2, percentOf (W, 6.0f), learnHeight);
}

void KWHeaderPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    auto& images = KWResources::getInstance();

    g.fillAll (juce::Colours::transparentBlack);

    // The icon box is 40 % of the height wide and 30 % high, centred vertically: for H = 50 it is
    // 20 by 15 at y = 17.5.
    images.metronome_svg->drawWithin (g, { W * 0.38f, (H - H * 0.30f) * 0.5f, H * 0.40f, H * 0.30f },
                                      juce::RectanglePlacement::centred, 1.0f);

    // The logo box starts 20 % down and is 130 % of the height tall, so it reaches past the bottom
    // edge, where painting is clipped. onlyReduceInSize never scales the logo above its own size.
    images.logo_svg->drawWithin (g, { W * 0.013f, H * 0.20f, juce::jmax (0.0f, W * 0.141f), juce::jmax (0.0f, H * 1.30f) },
                                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}
