/*
 * Lists every learnable function as a row with its name and a controller box, reading and writing
 * the learn manager's map. The list box asks refreshComponentForRow for each visible row, which
 * reuses or creates a ccItem, shows the slot's controller and wires the box to write a choice
 * back. Learned or removed bindings and choices made in a row only schedule an asynchronous
 * update, and its handler re-reads every visible row through refreshRows.
 */
#include "KWMidiCCListBox.h"

#include "KWIdentifiers.h"
#include "KWLookAndFeel.h"
#include "KWManager.h"

namespace
{
int trunc (float v) { return (int) v; }
} // namespace

//==============================================================================
ccItem::ccItem()
{
    // The row's own area lets clicks through, while the box inside it still takes them.
    setInterceptsMouseClicks (false, true);

    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);

    box = std::make_unique<juce::ComboBox>();
    // Ids run one above the controller: "-" is id 1 (controller 0) and CCn is id n+1, so the item
    // index equals the controller number.
    box->addItem ("-", 1);

    for (int controller = 1; controller <= 127; ++controller)
        box->addItem ("CC" + juce::String (controller), controller + 1);

    box->setLookAndFeel (&comboLAF);
    box->setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (*box);
}

ccItem::~ccItem()
{
    // box is declared before comboLAF, so it would be destroyed after it; here it drops the
    // look-and-feel and is destroyed first.
    box->setLookAndFeel (nullptr);
    box.reset();
}

void ccItem::resized()
{
    // E.g. at 400×40 the box sits at (12, 6), 60×28, and the label at x 108, 260 wide, with a font
    // 0.85 of its height.
    const auto W = (float) getWidth(), H = (float) getHeight();

    const int c = trunc (0.03f * W);
    const int d = juce::jmax (0, getWidth() - 2 * c);
    const int bw = juce::jmin (d, trunc (0.15f * W));
    const int e = trunc (0.15f * H);
    const int ih = juce::jmax (0, getHeight() - 2 * e);

    box->setBounds (c, e, bw, ih);

    const int o = trunc (0.03f * W), t = trunc (0.06f * W), m = trunc (0.02f * W);
    const int r = d - bw;
    const int r2 = r - 2 * o - juce::jmin (r, m);

    label.setBounds (c + o + bw + t, e, juce::jmax (0, r2 - t), ih);
    label.setFont (getCustomFont ((float) label.getHeight() * 0.85f, 0.1f));
}

//==============================================================================
KWMidiCCListBox::KWMidiCCListBox (KWManager* managerToUse)
    : manager (managerToUse)
{
    listBox = std::make_unique<juce::ListBox> ("mappingsCCList", this);
    listBox->setMultipleSelectionEnabled (false);
    listBox->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff32373d));
    addAndMakeVisible (*listBox);

    manager->midiLearnManager.addListener (this);
}

KWMidiCCListBox::~KWMidiCCListBox()
{
    // Listening stops and then any pending refresh is cancelled, so no refresh runs once the list
    // is gone.
    manager->midiLearnManager.removeListener (this);
    cancelPendingUpdate();
    listBox.reset();
}

void KWMidiCCListBox::resized()
{
    listBox->setBounds (getLocalBounds());
    // Rows are 8.8% of the width and at least 1 pixel: a width of 500 gives 44.
    listBox->setRowHeight (juce::jmax (1, trunc (0.088f * (float) getWidth())));
    listBox->updateContent();
}

int KWMidiCCListBox::getNumRows()
{
    return numMidiLearnTargets;
}

void KWMidiCCListBox::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

juce::Component* KWMidiCCListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list box hands back a row it built before; only a ccItem is reused, and anything else is
    // deleted and replaced.
    auto* item = dynamic_cast<ccItem*> (existing);

    if (row >= numMidiLearnTargets || row < 0)
    {
        delete existing;
        return nullptr;
    }

    if (item == nullptr)
    {
        delete existing;
        item = new ccItem();
    }

    item->label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    item->label.setText (midiLearnTargets[(size_t) row].name, juce::dontSendNotification);

    // 255 and 0 both mean no controller and show as "-" (item index 0).
    const int controller = manager->midiLearnManager.getMapping (row);
    // E.g. controller 7 selects index 7, "CC7"; a value above 127 is held to index 127.
    const int index = controller == KWMidiLearnManager::unmapped ? 0 : juce::jlimit (0, 127, controller);
    item->box->setSelectedItemIndex (index, juce::dontSendNotification);

    // The handler selects this row's slot and clears lastClearedMapping before calling
    // setMappingComponent, which gets only the controller: id minus one, so "-" passes 0.
    item->box->onChange = [this, row, box = item->box.get()]
    {
        auto& learn = manager->midiLearnManager;
        learn.selectedMapping = (std::uint8_t) row;
        learn.lastClearedMapping = -1;
        learn.setMappingComponent ((std::uint8_t) juce::jlimit (0, 127, box->getSelectedId() - 1));

        // The refresh may replace this very row, so it waits until this handler has returned.
        triggerAsyncUpdate();
    };

    return item;
}

void KWMidiCCListBox::refreshRows()
{
    // This refresh covers any refresh still pending.
    cancelPendingUpdate();
    listBox->updateContent(); // every row shown re-reads its binding
    listBox->repaint();
}

// The asynchronous update runs a single refresh for a burst of changes.
void KWMidiCCListBox::mappingChanged (std::uint8_t, std::uint8_t) { triggerAsyncUpdate(); }
void KWMidiCCListBox::mappingRemoved (std::uint8_t) { triggerAsyncUpdate(); }
void KWMidiCCListBox::handleAsyncUpdate() { refreshRows(); }
