#pragma once

#include "KWClickGuard.h"
#include "KWControlPanel.h"
#include "KWDefaultLAF.h"
#include "KWFactoryPresetsPanel.h"
#include "KWGlassReflection.h"
#include "KWHeaderPanel.h"
#include "KWHostKeyboard.h"
#include "KWInfoPanel.h"
#include "KWListDismisser.h"
#include "KWManager.h"
#include "KWMaskButton.h"
#include "KWMidiMappingPanel.h"
#include "KWMidiOutPanel.h"
#include "KWPresetsPanel.h"
#include "KWQuickPresetsPanel.h"
#include "KWSequencerPanel.h"
#include "KWSettingsPanel.h"
#include "KWStateWatcher.h"
#include "KWTempoPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KWProcessor;

/** The plug-in window. It owns every panel, lays out the header, control panel, sequencer
    panel and quick-presets bar, slides and shows the overlays that KWManager::currentExtraPanel
    selects, connects the host parameters to their controls, keeps its size in the state tree
    and animates the collapse between its two standard sizes. */
class KWEditor : public juce::AudioProcessorEditor,
                 public KWManager::Listener,
                 public juce::ComponentListener,
                 private juce::ChangeListener,
                 private juce::AsyncUpdater,
                 private juce::Timer
{
public:
    explicit KWEditor (KWProcessor&);
    ~KWEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the overlay p and hides, parks or slides away every other. */
    void extraPanelChanged (KWExtraPanel p) override;
    /** Toggles between 1024 x 768 and 820 x 615. */
    void collapseStateChanged() override;
    /** Keeps the LEARN button in step with learn mode. */
    void midiLearnActiveChanged (bool active) override;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;

    /** Hides every overlay but keep (sliding overlays slide out of view). */
    void hideOtherOverlays (KWExtraPanel keep);
    /** Applies the size stored in the state tree and the size limits. */
    void restoreWindowSize();

    /** Stores at once the size a collapse or an expand under way is heading for, or the one it
        ended at when that has not held long enough yet, as the editor does when it closes: for
        a window whose state is saved before its editor goes (the standalone program's, as it
        quits). */
    void storeSizeHeadingFor();

    /** The default and the collapsed size. */
    static constexpr int defaultWidth = 1024, defaultHeight = 768;
    static constexpr int collapsedWidth = 820, collapsedHeight = 615;

    /** The sizes a user can give the window. */
    static constexpr int minWidth = 256, minHeight = 144, maxWidth = 4096, maxHeight = 2304;

    /** How long a size the editor gave itself (a collapse or an expand) must hold before it is
        stored: the time a host has to put back the size its window keeps. */
    static constexpr int ownSizeSettleMs = 250;

    /** Sets the size the host keeps its window at, at least, or empty when it lets the window
        shrink. Ardour takes any size a view asks for, then puts back the size its window keeps,
        which is never below the size the view opened at: there the editor opens with its own
        size here, and a collapse goes no smaller. While the editor stands at a size that no
        press of the collapse button could change, the button is disabled. */
    void setHostWindowMinimum (juce::Rectangle<int> minimum);

    /** Fills r as a pill fading from 0xff1b1c1f at the top to a fifth of its opacity at the bottom. */
    static void drawFadedPill (juce::Graphics&, juce::Rectangle<int> r);

    KWProcessor& processor;
    KWManager& manager;

private:
    /** Open while the editor is built: nothing that building does is a change of the user's
        for the host to hear of. Declared before the panels, so that it covers their building. */
    std::optional<KWStateWatcher::QuietScope> building;

public:
    KWHeaderPanel headerPanel;
    KWControlPanel controlPanel;
    KWSequencerPanel sequencerPanel;
    KWQuickPresetsPanel quickPresetsPanel;
    KWMidiMappingPanel midiMappingPanel;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    KWMaskButton maskButton;
    KWInfoPanel infoPanel;
    KWTempoPanel tempoPanel;
    KWPresetsPanel presetsPanel;
    KWFactoryPresetsPanel factoryPresetsPanel;
    KWMidiOutPanel midiOutPanel;
    KWSettingsPanel settingsPanel;
    juce::Rectangle<int> tempoPanelBounds, infoPanelBounds, presetsPanelBounds, settingsPanelBounds;
    KWGlassReflection glassReflection;
    KWClickGuard clickGuard;
    KWDefaultLAF defaultLAF;

private:
    /** Moves c to target in 150 ms (final alpha 1, speeds 0), through a snapshot when useProxy. */
    static void animateComponentTo (juce::Component& c, juce::Rectangle<int> target, bool useProxy);

    /** Ends the slides of this editor's own overlays where they stand, or at their targets; the
        desktop's animator is shared with every other editor of the process, whose slides go on. */
    void cancelOwnOverlayAnimations (bool moveToTargets = false);

    /** The overlays that slide in and out of view: info, tempo, presets and settings. */
    std::array<juce::Component*, 4> slidingOverlays();

    /** Whether one of this editor's overlays is sliding in or out. */
    bool isAnyOverlaySliding();

    /** Shows the mask while an overlay that slides is open or any overlay still slides. */
    void updateMask();

    /** The overlay last shown: the click guard learns when one closes. */
    KWExtraPanel shownPanel = KWExtraPanel::noPanel;

    /** Hides the mask once the last slide has ended (the animator tells of every start and end). */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Lights the button of the overlay shown and LEARN while learn mode is on, and only those,
        whatever opened or closed them: a click, a MIDI controller, a resize. */
    void showOverlayStateOnButtons();

    /** Connects the thirteen controls to their parameters, or, without attach, only shows the
        parameters' values in them, telling nobody. */
    void createAttachments (bool attach);

    /** Attaches the controls and brings the controls that follow the model in line with it.
        Only on the message thread: see the constructor. */
    void attachControls();

    /** Attaches the controls once the message thread runs, when the editor was built elsewhere. */
    void handleAsyncUpdate() override;

    /** Stores the size a collapse or an expand ended at, once it has held. */
    void timerCallback() override;

    /** Keeps a size of the editor's in the state tree for the next editor to open at. */
    void storeSize (int width, int height);

    /** Tells the control's listeners its current value again. */
    static void announceValue (juce::Slider&);
    static void announceValue (juce::Button&);

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> quantizationAttachment;

    /** Whether the state held a size when the editor opened (see componentMovedOrResized). */
    bool openedWithStoredSize = false;

    /** Puts back the values the controls had before the parameters were shown in them silently,
        while the attachments wait for the message thread. */
    std::vector<std::function<void()>> startValues;

    /** Set while a collapse in progress is brought to its end so that an overlay can open. */
    bool finishingCollapse = false;

    /** The last press of the collapse button expanded the editor, and nothing but that expand
        has sized it since: a window too small for the default size (the standalone program on
        a small screen) may have stopped it short, and the next press still collapses. */
    bool expandedByButton = false;

    /** True when an editor of the given size is as large as its display's work area lets its
        window be, and that is less than the default size: an expand could not make it larger. */
    bool fillsTheScreen (juce::Rectangle<int> bounds) const;

    /** The bounds a press of the collapse button gives the editor when it stands at bounds, and
        whether that press collapses it (or expands it). */
    std::pair<juce::Rectangle<int>, bool> collapseButtonTarget (juce::Rectangle<int> bounds) const;

    /** Enables the collapse button unless a press could not change the editor's size. */
    void updateCollapseButton();

    /** See setHostWindowMinimum. */
    juce::Rectangle<int> hostWindowMinimum;

    /** Gives the host's window back the keyboard after clicks (a plug-in's editor only). */
    KWHostKeyboard hostKeyboard;

    /** Dismisses the drop-downs' lists when the window leaves the screen. */
    KWListDismisser listDismisser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWEditor)
};
