#include "KWManager.h"

KWManager::KWManager (KWProcessor* owner, KWPlayhead* playheadToUse, KWSequencer* first, KWSequencer* second)
    : processor (owner),
      playhead (playheadToUse),
      firstSequencer (first),
      secondSequencer (second),
      listeners (&messageQueue)
{
    volume = std::make_unique<KWVolume> (this);
}

KWManager::~KWManager() = default;

void KWManager::setCurrenExtraPanel (KWExtraPanel panel)
{
    if (currentExtraPanel.exchange (panel) == panel)
        return;

    listeners.call ([this] (Listener& l) { l.extraPanelChanged (currentExtraPanel.load()); });
}

void KWManager::setMidiLearnActive (bool active, bool updatePanels)
{
    midiLearnActive = active;

    if (updatePanels)
    {
        setCurrenExtraPanel (active ? KWExtraPanel::midiLearnPanel : KWExtraPanel::noPanel);
        listeners.call ([this] (Listener& l) { l.midiLearnActiveChanged (midiLearnActive.load()); });
    }
}

void KWManager::setCollapseState()
{
    listeners.call ([] (Listener& l) { l.collapseStateChanged(); });
}

void KWManager::anyParamterChange()
{
    listeners.call ([] (Listener& l) { l.anyParameterChanged(); });
}
