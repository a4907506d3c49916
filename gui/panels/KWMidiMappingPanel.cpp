/*
 * Lays a KWMidiMappingBox over each learnable control and drives MIDI learn from them. Each box's
 * control is looked up by ID in the editor panel that holds its slot. A box toggled on selects its
 * slot for learning, its remove button unbinds the slot, and the clear button unbinds all slots.
 * The learn manager's callbacks update the boxes and the instruction text, and resized places each
 * box over its control's current bounds, nudging some slots.
 */
#include "KWMidiMappingPanel.h"

#include "KWEditor.h"
#include "KWLookAndFeel.h"
#include "KWManager.h"

namespace
{
int trunc (float v) { return (int) v; }
} // namespace

KWMidiMappingPanel::KWMidiMappingPanel (KWManager& managerToUse, KWEditor& owner)
    : manager (managerToUse),
      editor (owner),
      midiLearnManager (managerToUse.midiLearnManager)
{
    midiLearnManager.addListener (this);

    instructionLabel = std::make_unique<juce::Label>();
    instructionLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    instructionLabel->setJustificationType (juce::Justification::centredBottom);
    instructionLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*instructionLabel);

    clearButton = std::make_unique<juce::TextButton> ("CLEAR MAPPINGS");
    clearButton->setLookAndFeel (&settingsLAF);
    clearButton->onClick = [this] { midiLearnManager.removeAllMappings(); };
    addAndMakeVisible (*clearButton);

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        auto box = std::make_unique<KWMidiMappingBox> (findTarget (slot));
        auto* b = box.get();

        // Runs on every click but acts only when the click turned the box on.
        b->onClick = [this, b, slot]
        {
            if (! b->getToggleState())
                return;

            midiLearnManager.setSelectedMapping (slot);
            showInstruction (1);
        };

        b->removeButton->onClick = [this, slot] { midiLearnManager.removeMapping ((std::uint8_t) slot); };

        // A box without a control to cover stays hidden until its control turns up.
        addChildComponent (*b);
        // A control the editor has not added yet gives a null target here; resized looks for it
        // again.
        b->setVisible (b->getTarget() != nullptr && slot != slotWithoutBox);
        mappingBoxes[(size_t) slot] = std::move (box);
    }
}

KWMidiMappingPanel::~KWMidiMappingPanel()
{
    // Listening stops first, so no callback reaches boxes that are being destroyed.
    midiLearnManager.removeListener (this);

    clearButton->setLookAndFeel (nullptr);
    clearButton.reset();

    for (auto& box : mappingBoxes)
        box.reset();

    instructionLabel.reset();
}

juce::Component* KWMidiMappingPanel::findTarget (int slot) const
{
    const auto& name = midiLearnTargets[(size_t) slot].name;

    // Slots 0 to 8 live on the control panel, 9 to 30 on the sequencer panel and the rest on the
    // quick-presets bar, where the first match wins.
    if (slot <= 8)
        return editor.controlPanel.findChildWithID (name);

    if (slot <= 30)
        return editor.sequencerPanel.findChildWithID (name);

    // The quick-preset buttons are children of the selector inside the quick-presets bar.
    for (auto* selector : editor.quickPresetsPanel.getChildren())
        if (auto* c = selector->findChildWithID (name))
            return c;

    return nullptr;
}

//==============================================================================
void KWMidiMappingPanel::refreshBoxes()
{
    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        auto& box = *mappingBoxes[(size_t) slot];
        const int controller = midiLearnManager.getMapping (slot);

        // Both unmapped and 0 show as no binding, as they do in the controller list.
        if (controller != KWMidiLearnManager::unmapped && controller != 0)
            box.showMapping ((std::uint8_t) controller);
        else
            box.showNoMapping();
    }
}

void KWMidiMappingPanel::showInstruction (int mode)
{
    // Any mode other than 0 shows the second text; the font is 3% of the height, so 18 at a height
    // of 600.
    instructionLabel->setText (mode == 0 ? juce::String ("Click a control to activate it for midi learn mode.")
                                         : juce::String ("Move a slider/knob on your \r midi controller to associate it."),
                               juce::dontSendNotification);
    instructionLabel->setFont (getCustomFont (0.03f * (float) getHeight(), 0.1f));
    repaint();
}

void KWMidiMappingPanel::midiLearnActiveChanged (bool)
{
    // The flag itself is not read: either way the bindings are re-read, the first instruction is
    // shown and the boxes are placed again.
    refreshBoxes();
    showInstruction (0);
    repaint();
    resized();
}

void KWMidiMappingPanel::mappingChanged (std::uint8_t controller, std::uint8_t slot)
{
    // The slot is checked against the box count before it indexes the array.
    if (slot >= numMidiLearnTargets)
        return;

    mappingBoxes[slot]->showMapping (controller);
    showInstruction (1);
}

void KWMidiMappingPanel::mappingRemoved (std::uint8_t slot)
{
    if (slot >= numMidiLearnTargets)
        return;

    mappingBoxes[slot]->showNoMapping();
    showInstruction (0);
}

void KWMidiMappingPanel::visibilityChanged()
{
    // The editor lays the overlay out before the controls under it have their places.
    if (isVisible())
    {
        refreshBoxes();
        resized();
    }
}

//==============================================================================
void KWMidiMappingPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000).withAlpha ((juce::uint8) 0x80));
}

void KWMidiMappingPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto fw = (float) W, fh = (float) H;

    const int lh = trunc (0.10f * fh);
    // E.g. at 800×600 the label is at (0, 270), 800×60, and the clear button is 120×30 at x 340.
    instructionLabel->setBounds (0, (H - lh) / 2, W, lh);

    const int bw = trunc (0.15f * fw), bh = trunc (0.05f * fh);
    clearButton->setBounds ((W - bw) / 2, trunc (0.65f * fh), bw, bh);

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        auto& box = *mappingBoxes[(size_t) slot];

        // A missing target is sought again on every layout; once found, it is kept.
        if (box.getTarget() == nullptr)
            box.setTarget (findTarget (slot));

        auto* target = box.getTarget();
        box.setVisible (target != nullptr && slot != slotWithoutBox);

        if (target == nullptr)
            continue;

        // The control's bounds are brought into this panel's coordinates, however deep the control
        // sits among the editor's children.
        auto r = getLocalArea (target, target->getLocalBounds());
        const auto rw = (float) r.getWidth(), rh = (float) r.getHeight();

        // E.g. for a 100×50 control: slot 0 grows by 10 on every side to 120×70, slot 7 keeps 40
        // of its width, slot 8 grows by 100 on each side to 300 wide, slots 17 and 18 shift right
        // by 16 and 19, and slots 22 and 23 rise by 13.
        switch (slot)
        {
            case 0:  r = r.expanded (trunc (0.21f * rh)); break;
            case 7:  r = r.withWidth (r.getWidth() - trunc (0.60f * rw)); break;
            case 8:  r = r.expanded (trunc (1.00f * rw), 0); break;
            case 17: r = r.translated (trunc (0.16f * rw), 0); break;
            case 18: r = r.translated (trunc (0.19f * rw), 0); break;
            case 22:
            case 23: r = r.translated (0, -trunc (0.262f * rh)); break;
            default: break;
        }

        box.setBounds (r);
    }
}
