/*
 * Builds the MIDI settings page from a title, a channel box and the controller list, and keeps the
 * channel box and the learn manager in step. A choice in the channel box is passed on as id minus
 * one. refresh reads the manager back into the box, without notification, and into the list's rows
 * whenever the page becomes visible or the settings overlay opens.
 */
#include "KWMidiCCMappingList.h"

#include "KWLookAndFeel.h"

namespace
{
int trunc (float v) { return (int) v; }
} // namespace

KWMidiCCMappingList::KWMidiCCMappingList (KWManager& managerToUse)
    : manager (managerToUse)
{
    comboLAF.darkFill = true;

    titleLabel = std::make_unique<juce::Label>();
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setText ("MIDI CC Channel", juce::dontSendNotification);
    addAndMakeVisible (*titleLabel);

    channelBox = std::make_unique<juce::ComboBox>();
    // OMNI is id 1 and channel n is id n+1, so id minus one gives the stored channel, with 0 for
    // OMNI.
    channelBox->addItem ("OMNI", 1);

    for (int channel = 1; channel <= 16; ++channel)
        channelBox->addItem (juce::String (channel), channel + 1);

    // Stored again once the notification arrives, which saves the state as it was.
    channelBox->setSelectedId (manager.midiLearnManager.midiInputChannel.load() + 1, juce::sendNotificationAsync);
    channelBox->setLookAndFeel (&comboLAF);
    addAndMakeVisible (*channelBox);

    // The handler is set after the selection above, yet that selection's asynchronous notification
    // still reaches it.
    channelBox->onChange = [this]
    {
        if (const int id = channelBox->getSelectedId(); id > 0)
            manager.midiLearnManager.setMidiInputChannel (id - 1);
    };

    ccListBox = std::make_unique<KWMidiCCListBox> (&manager);
    addAndMakeVisible (*ccListBox);

    manager.addListener (this);
}

KWMidiCCMappingList::~KWMidiCCMappingList()
{
    manager.removeListener (this);

    titleLabel.reset();
    ccListBox.reset();
    channelBox->setLookAndFeel (nullptr);
    channelBox.reset();
}

void KWMidiCCMappingList::refresh()
{
    // No notification is sent, so showing the stored channel neither writes it back nor saves it.
    channelBox->setSelectedId (manager.midiLearnManager.midiInputChannel.load() + 1, juce::dontSendNotification);
    ccListBox->refreshRows();
}

void KWMidiCCMappingList::extraPanelChanged (KWExtraPanel panel)
{
    if (panel == KWExtraPanel::settingsPanel)
        refresh();
}

void KWMidiCCMappingList::visibilityChanged()
{
    if (isVisible())
        refresh();
}

//==============================================================================
void KWMidiCCMappingList::paint (juce::Graphics& g)
{
    const auto H = (float) getHeight();
    const int c = trunc (0.02f * H);
    const auto list = ccListBox->getBounds();

    // A rounded backing as wide as the channel box, reaching c above and below the list; at a
    // height of 600, c is 12.
    g.setColour (juce::Colour (0xff1b1c1f));
    g.fillRoundedRectangle ((float) channelBox->getX(), (float) (list.getY() - c), (float) channelBox->getWidth(),
                            (float) juce::jmax (0, list.getHeight() + 2 * c), 0.01f * H);
}

void KWMidiCCMappingList::resized()
{
    // E.g. at 400×600: the title is 36 high, the channel box is at (8, 36), 384×39, and the list
    // is at (12, 99), 368×477.
    const int W = getWidth(), H = getHeight();
    const auto fw = (float) W, fh = (float) H;

    const int lh = juce::jmin (H, trunc (0.06f * fh));
    titleLabel->setBounds (trunc (0.01f * fw), 0, W, lh);
    titleLabel->setFont (getCustomFont (0.042f * fw, 0.1f));

    const int a = H - lh;
    const int bh = juce::jmax (0, juce::jmin (a, trunc (0.065f * fh)));
    const int s1 = trunc (0.021f * fw);
    channelBox->setBounds (s1, lh, juce::jmax (0, W - 2 * s1), bh);

    const int a2 = a - bh;
    const int g = juce::jmin (a2, trunc (0.04f * fh));
    const int s2 = trunc (0.04f * fw);
    ccListBox->setBounds (s2 - trunc (0.01f * fw), lh + bh + g, juce::jmax (0, W - 2 * s2),
                          juce::jmax (0, a2 - g - trunc (0.04f * fh)));
}
