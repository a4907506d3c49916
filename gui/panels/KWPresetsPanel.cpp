/*
 * Builds the presets overlay and serves as the model of its list. The name field and the SAVE
 * button lead to saveClicked, which either shows the alert over the button or saves through the
 * manager's state and closes the overlay. Each list row is a reused KWPresetItem bound to a
 * PresetRef (element name plus rank), not to a position. Every edit from a row goes through
 * changePreset, which re-reads the presets file, finds the preset again and schedules the list
 * refresh for after the current callback. prepareToShow and visibilityChanged together keep the
 * keyboard focus in the name field.
 */
#include "KWPresetsPanel.h"

#include "KWLookAndFeel.h"
#include "KWManager.h"
#include "KWPresetsFile.h"
#include "KWResources.h"

namespace
{
// The property under which a rename stores the new text on the preset's element.
const juce::Identifier newName ("newName");

// Drops the fraction, as the layout needs whole pixels: 0.05 * 250 gives 12.
int truncated (float value) { return (int) value; }
} // namespace

KWPresetsPanel::KWPresetsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    auto& resources = KWResources::getInstance();

    titleLabel = std::make_unique<juce::Label> (juce::String(), "PRESETS");
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (KWColours::white));
    titleLabel->setJustificationType (juce::Justification::centred);

    closeButton = std::make_unique<juce::DrawableButton> ("closeButton", juce::DrawableButton::ImageFitted);
    closeButton->setImages (resources.close_svg.get(), nullptr, resources.closeDown_svg.get());

    saveGlow.setGlowProperties (1.8f, juce::Colours::white.withAlpha ((juce::uint8) 0x80));

    saveLabel = std::make_unique<juce::Label> ("Save", "SAVE");
    saveLabel->setColour (juce::Label::textColourId, juce::Colour (KWColours::white));
    saveLabel->setJustificationType (juce::Justification::centred);
    // The label lies over the save button with the same bounds, so it lets the clicks through to
    // the button.
    saveLabel->setInterceptsMouseClicks (false, false);
    saveLabel->setComponentEffect (&saveGlow);

    nameEditor = std::make_unique<juce::TextEditor>();
    nameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor->setColour (juce::TextEditor::textColourId, juce::Colour (KWColours::white));
    nameEditor->setColour (juce::CaretComponent::caretColourId, juce::Colour (KWColours::white));

    saveButton = std::make_unique<juce::TextButton>();
    saveButton->setLookAndFeel (&panelButtonLAF);
    // The button never takes the focus, so a click on SAVE leaves the keys in the name field.
    saveButton->setWantsKeyboardFocus (false);

    // The panel itself is the list's model, supplying rows through getNumRows and
    // refreshComponentForRow.
    presetsList = std::make_unique<juce::ListBox> ("presetsList", this);
    presetsList->setMultipleSelectionEnabled (false);
    presetsList->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetsList->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (KWColours::secondary));

    // The alert is read, not typed into: the keyboard focus stays in the name field, where the
    // next key mends the name (and hides the alert), whether the alert is shown or clicked.
    alertWindow = std::make_unique<KWAlertWindow>();
    alertWindow->setWantsKeyboardFocus (false);
    alertWindow->setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (*titleLabel);
    // Added hidden; it shows only when a name is refused.
    addChildComponent (*alertWindow);
    addAndMakeVisible (*nameEditor);
    addAndMakeVisible (*saveButton);
    addAndMakeVisible (*presetsList);
    addAndMakeVisible (*saveLabel);
    addAndMakeVisible (*closeButton);

    saveButton->onClick = [this] { saveClicked(); };
    // Return goes through the button, so it takes the same path as a click.
    nameEditor->onReturnKey = [this] { saveButton->triggerClick(); };
    nameEditor->onTextChange = [this] { alertWindow->setVisible (false); };
    alertWindow->onClick = [this] { alertWindow->setVisible (false); };
    closeButton->onClick = [this] { manager.setCurrenExtraPanel (KWExtraPanel::noPanel); };
}

KWPresetsPanel::~KWPresetsPanel()
{
    // Resetting in the body destroys every child before the implicit member destruction, in
    // particular saveLabel before saveGlow, which is its effect and is declared after it.
    saveButton->setLookAndFeel (nullptr);

    alertWindow.reset();
    presetsList.reset();
    saveButton.reset();
    nameEditor.reset();
    saveLabel.reset();
    closeButton.reset();
    titleLabel.reset();
}

//==============================================================================
void KWPresetsPanel::prepareToShow()
{
    refreshList();
    // Cleared without notification, so onTextChange does not run.
    nameEditor->setText ({}, false);
    nameEditor->toFront (true);
    nameEditor->grabKeyboardFocus();

    // The overlay is still sliding in: visibilityChanged gives the focus again once it is in
    // place.
}

void KWPresetsPanel::prepareToHide()
{
    alertWindow->setVisible (false);
}

void KWPresetsPanel::saveClicked()
{
    const auto name = nameEditor->getText();

    if (name.isEmpty())
        return;

    // The alert shows for exactly the names the presets model refuses.
    if (! KWPresetsFile::isValidPresetName (name))
    {
        alertWindow->setVisible (true);
        // Lifts the alert above the button and its label without taking the focus from the name
        // field.
        alertWindow->toFront (false);
        return;
    }

    manager.state.savePreset (name, 0);
    refreshList();
    manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
}

void KWPresetsPanel::refreshList()
{
    // Rebuilt from scratch each time; a name's rank counts its earlier occurrences in the tree.
    shownPresets.clear();

    const auto presets = manager.state.getPresetsTree();

    for (int i = 0; i < presets.getNumChildren(); ++i)
    {
        const auto name = presets.getChild (i).getType();
        // Children named A, B, A give the refs (A,0), (B,0), (A,1).
        int rank = 0;

        for (const auto& shown : shownPresets)
            if (shown.name == name)
                ++rank;

        shownPresets.push_back ({ name, rank });
    }

    // Makes the list ask getNumRows and refreshComponentForRow again.
    presetsList->updateContent();
    presetsList->repaint();
}

void KWPresetsPanel::refreshListLater()
{
    // If the panel is deleted before the queued call runs, the SafePointer is null and nothing
    // happens.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<KWPresetsPanel> (this)]
    {
        if (safe != nullptr)
            safe->refreshList();
    });
}

int KWPresetsPanel::findPreset (const PresetRef& preset)
{
    const auto presets = manager.state.getPresetsTree();
    // The rank counts down only on matching names, as the && skips the decrement otherwise: for
    // (A,1) the first A takes rank from 1 to 0 and the second A returns its index.
    int rank = preset.rank;

    for (int i = 0; i < presets.getNumChildren(); ++i)
        if (presets.getChild (i).getType() == preset.name && rank-- == 0)
            return i;

    return -1;
}

void KWPresetsPanel::changePreset (const PresetRef& preset, const std::function<void (int)>& change)
{
    // Re-read first, so the index is looked up in what the file holds now, not in the tree the
    // list was built from.
    manager.state.loadPresetsFile();

    if (const auto index = findPreset (preset); index >= 0)
        change (index);

    // Deferred, because change may run inside a row's own callback, and a refresh can delete that
    // row.
    refreshListLater();
}

//==============================================================================
int KWPresetsPanel::getNumRows()
{
    return (int) shownPresets.size();
}

void KWPresetsPanel::paintListBoxItem (int, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Only the selected row gets a background; the others stay transparent.
    if (! rowIsSelected)
        return;

    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (juce::Colour (KWColours::darkFill));
    // A 300 by 40 row gets a fill 294 wide, leaving 2% of the width on the right, with a corner
    // radius of 12.
    g.fillRoundedRectangle (0.0f, 0.0f, w - (float) truncated (0.02f * w), h, 0.3f * h);
}

juce::Component* KWPresetsPanel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    // Rows out of range get no component, and a component handed back for them is deleted, since
    // the model owns it.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
    {
        delete existing;
        return nullptr;
    }

    // An existing KWPresetItem is reused and re-wired; anything else is replaced.
    auto* item = dynamic_cast<KWPresetItem*> (existing);

    if (item == nullptr)
    {
        delete existing;
        item = new KWPresetItem();
    }

    item->isSelected = isRowSelected;

    const auto ref = shownPresets[(size_t) row];
    // index is -1 when the preset has left the file; getChild then gives an invalid tree and the
    // name stays empty.
    const auto index = findPreset (ref);
    const auto preset = manager.state.getPresetsTree().getChild (index);

    juce::String name;

    if (preset.isValid())
        name = KWPresetsFile::getPresetName (preset);

    item->nameLabel.setColour (juce::Label::textColourId, juce::Colour (isRowSelected ? KWColours::accent : KWColours::white));
    item->nameLabel.setText (name, juce::dontSendNotification);

    // A preset on no slot shows "-": a reused row must not keep another preset's slot.
    const auto slotValue = index >= 0 ? manager.state.getQuickPresetOfPreset (index) : 0;
    item->quickPresetCombo.setSelectedId (slotValue != 0 ? slotValue : 1, juce::dontSendNotification);

    auto& state = manager.state;

    // Each callback captures the PresetRef by value and is reassigned on every refresh, so a
    // reused row acts on the preset it now shows.
    item->removeButton.onClick = [this, ref, &state]
    {
        changePreset (ref, [&state] (int i) { state.deletePreset (i); });
    };

    item->quickPresetCombo.onChange = [this, ref, item, &state]
    {
        // The selected ID goes to the state unchanged: 1 for "-", the slot plus one otherwise.
        const auto chosen = item->quickPresetCombo.getSelectedId();
        changePreset (ref, [&state, chosen] (int i) { state.assignQuickPresetAndSave (i, chosen); });
    };

    // The label cannot be edited by clicking, so the pencil opens its editor directly.
    item->editTextButton.onClick = [item] { item->nameLabel.showEditor(); };

    item->nameLabel.onTextChange = [this, ref, item, &state]
    {
        // Runs when the edited text is committed to the label.
        const auto text = item->nameLabel.getText();

        changePreset (ref, [&state, text] (int i)
        {
            // The element name stays: loading and quick slots go on finding the preset.
            state.getPresetsTree().getChild (i).setProperty (newName, text, nullptr);
            state.savePresetsFile();
        });
    };

    return item;
}

void KWPresetsPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    loadPresetOfRow (row);
}

void KWPresetsPanel::loadPresetOfRow (int row)
{
    // Rows out of range and presets gone from the file load nothing, but the list is still
    // refreshed.
    if (juce::isPositiveAndBelow (row, getNumRows()))
        if (const auto index = findPreset (shownPresets[(size_t) row]); index >= 0)
            manager.state.loadPreset (index);

    refreshListLater();
}

//==============================================================================
void KWPresetsPanel::visibilityChanged()
{
    // The slide hides the overlay behind a picture of itself, which takes the keyboard focus
    // away from the name field, and shows it again once in place: from then on the field has
    // the keys, however long the slide took.
    if (isVisible() && manager.currentExtraPanel.load() == KWExtraPanel::presetsPanel)
        nameEditor->grabKeyboardFocus();
}

void KWPresetsPanel::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // With H = 600 the close button is 30 px square, 9 px from the top.
    const int closeSide = truncated (0.05f * H);
    closeButton->setBounds (truncated (0.90f * W), truncated (0.016f * H), closeSide, closeSide);
    closeButton->setEdgeIndent (truncated (0.10f * H));

    auto area = getLocalBounds();
    area.removeFromTop (truncated (0.045f * H));

    titleLabel->setBounds (area.removeFromTop (truncated (0.05f * H)));
    titleLabel->setFont (getCustomFont (0.025f * H, 0.1f));

    area.removeFromTop (truncated (0.0224f * H));
    nameEditor->setBounds (area.removeFromTop (truncated (0.045f * H)).reduced (truncated (0.12f * W), truncated (0.005f * H)));
    nameEditor->setFont (getCustomFont (0.03f * H, 0.1f));
    nameEditor->applyFontToAllText (getCustomFont (0.03f * H, 0.1f));

    area.removeFromTop (truncated (0.0239f * H));
    saveButton->setBounds (area.removeFromTop (truncated (0.06f * H)).reduced (truncated (0.10f * W), 0));
    // The label and the alert take the button's exact bounds, so a shown alert covers SAVE.
    saveLabel->setBounds (saveButton->getBounds());
    alertWindow->setBounds (saveButton->getBounds());
    saveLabel->setFont (getCustomFont (0.40f * (float) saveButton->getHeight(), 0.1f));

    area.removeFromTop (truncated (0.014f * H));
    const int side = truncated (0.03f * H);
    presetsList->setBounds (area.withTrimmedLeft (side).withTrimmedTop (side).withTrimmedRight (side)
                                .withTrimmedBottom (truncated (0.06f * H)));
    // Keeps the row height at least 1 when the panel is tiny.
    presetsList->setRowHeight (juce::jmax (1, truncated (0.055f * H)));
}

void KWPresetsPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // The gradient runs from a quarter of H above the panel to a quarter below it, so only its
    // middle part shows.
    g.setGradientFill (juce::ColourGradient (juce::Colour (KWColours::secondary), 0.0f, -0.25f * H,
                                             juce::Colour (KWColours::panelBackground), 0.0f, 1.25f * H, false));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H - 0.03f * H, 0.01f * H);

    g.setColour (juce::Colour (KWColours::panelBackground));

    const auto save = saveButton->getBounds().toFloat();
    // A pill behind the name field, as wide and tall as the save button, with its top 1.2% of H
    // above the editor.
    const auto pill = save.withY ((float) nameEditor->getY() - 0.012f * H);
    g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);

    // The list's backdrop reaches 1.9% of H beyond the list on every side.
    g.fillRoundedRectangle (presetsList->getBounds().toFloat().expanded (0.019f * H), 0.01f * H);

    const auto diameter = 0.0588f * H;
    // A circle centred on the close button, 0.0588 of H across.
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (closeButton->getBounds().toFloat().getCentre()));
}

void KWPresetsPanel::KWAlertWindow::paintButton (juce::Graphics& g, bool, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();

    juce::Path pill;
    pill.addRoundedRectangle (bounds, 0.5f * h);
    // Clipping to the pill keeps only the inner half of the stroke, which is centred on the
    // outline.
    g.reduceClipRegion (pill);

    // Filled with the accent colour while pressed, the panel background otherwise.
    g.setColour (juce::Colour (isDown ? KWColours::accent : KWColours::panelBackground));
    g.fillPath (pill);

    g.setColour (juce::Colour (KWColours::accent));
    g.strokePath (pill, juce::PathStrokeType (0.04f * h));

    g.setColour (juce::Colour (KWColours::white));
    g.setFont (getCustomFont (0.40f * h, 0.1f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
