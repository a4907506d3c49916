/*
 * Implements the manager's setters and announcements. Each one updates an atomic flag, then walks
 * the listener list, either at once on the message thread or posted through the manager's own
 * message queue.
 */
#include "KWManager.h"

#include "KWProcessor.h"

// Members are built in declaration order, so messageQueue already exists when listeners takes its
// address.
KWManager::KWManager (KWProcessor* owner, KWPlayhead* playheadToUse, KWSequencer* first, KWSequencer* second)
    : processor (owner),
      playhead (playheadToUse),
      valueTreeState (&owner->valueTreeState),
      undoManager (&owner->undoManager),
      firstSequencer (first),
      secondSequencer (second),
      state (this, undoManager),
      listeners (&messageQueue)
{
    volume = std::make_unique<KWVolume> (this);
}

KWManager::~KWManager() = default;

void KWManager::setCurrenExtraPanel (KWExtraPanel panel)
{
    // exchange returns the previous overlay, so a repeated request neither reloads presets nor
    // notifies.
    if (currentExtraPanel.exchange (panel) == panel)
        return;

    // The presets overlay lists the file as it is now.
    if (panel == KWExtraPanel::presetsPanel)
        state.loadPresetsFile();

    listeners.call ([this] (Listener& l) { l.extraPanelChanged (currentExtraPanel.load()); });
}

void KWManager::setMidiLearnActive (bool active, bool updatePanels)
{
    midiLearnActive = active;

    if (updatePanels)
    {
        // This announces extraPanelChanged before midiLearnActiveChanged.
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
