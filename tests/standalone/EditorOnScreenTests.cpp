// The editor in a window of its own on the display, driven through that window as a user drives
// it: where clicks and typed keys go while the overlays open and close. Needs an X display (run
// through xvfb-run by ctest).

#include "DisplayInput.h"
#include "EditorSlides.h"
#include "KWEditor.h"
#include "KWMidiCCMappingList.h"
#include "KWPresetItem.h"
#include "KWPresetsFile.h"
#include "KWProcessor.h"
#include "PresetsTestFolder.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using testing_support::runMessageLoopUntil;

namespace
{
/** The header's tempo controls take clicks only in the standalone program. */
struct TempoTakesClicks
{
    TempoTakesClicks() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone; }
    ~TempoTakesClicks() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined; }
};

/** An editor in a window that holds the keyboard focus, and the user's hands on it. */
struct EditorOnScreen : ::testing::Test
{
    void SetUp() override
    {
        // The display's own pointer stays off the editor's window, so that the window never hears
        // of it: it would as the window maps under the pointer or a list opens or closes there,
        // with a move where the pointer stands, between the presses a test makes. Such a move
        // carries the display server's time, which the toolkit turns into its own by an offset it
        // takes at the first event it handles: under load, hundreds of milliseconds ahead, which
        // tells the click guard that the double-click time has passed.
        juce::Desktop::setMousePosition (offTheEditor());

        editor.reset (dynamic_cast<KWEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_FALSE (editor->getScreenBounds().contains (juce::Desktop::getMousePosition()))
            << "the display's pointer stands on the editor's window";

        // Mapping the window takes a moment; the focus can only be given once it is on screen.
        ASSERT_TRUE (runMessageLoopUntil ([this]
        {
            peer().grabFocus();
            return peer().isFocused();
        })) << "the window never took the keyboard focus";

        // The display tells the window of the focus by an event, which the toolkit may have read
        // and left waiting: handled in the middle of a test, it would give the keys to the
        // editor, away from a field that took them meanwhile. The tests begin once it has been
        // handled.
        ASSERT_TRUE (runMessageLoopUntil ([this]
        {
            testing_support::handleWaitingDisplayInput();
            return editor->hasKeyboardFocus (true);
        })) << "the editor never heard that its window has the focus";
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    /** The display's bottom right corner, which no window of these tests covers. */
    static juce::Point<int> offTheEditor()
    {
        return juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getBottomRight() - juce::Point<int> (1, 1);
    }

    /** A left click in the middle of the component, as the window hands it on. */
    void click (juce::Component& target)
    {
        gesture ({ centreOf (target) });
        drainMessages();
    }

    /** The middle of the component, in the window. */
    juce::Point<int> centreOf (juce::Component& target)
    {
        return editor->getLocalPoint (&target, target.getLocalBounds().getCentre());
    }

    /** The mouse moved to the first point, pressed there, dragged through the others and
        released at the last, as the window hands the events on; nothing else runs meanwhile.
        The press happens at the given time of the toolkit's clock (by default now), the events
        after it a millisecond apart: how far apart two presses are for the toolkit, and so
        whether they make a double click, is told by these times. */
    void gesture (std::initializer_list<juce::Point<int>> path, juce::int64 pressTime = juce::Time::currentTimeMillis())
    {
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto left = juce::ModifierKeys::leftButtonModifier;
        auto eventTime = pressTime;
        const auto send = [&] (juce::Point<int> where, juce::ModifierKeys mods)
        {
            peer().handleMouseEvent (source, where.toFloat(), mods, juce::MouseInputSource::defaultPressure, 0.0f, eventTime);
            eventTime += mods.isAnyMouseButtonDown() ? 1 : 0;
        };

        send (*path.begin(), {});

        for (auto where : path)
            send (where, left);

        send (*std::prev (path.end()), {});
    }

    /** Keys typed on the keyboard; the window hands each to the focused component. */
    void type (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));

        drainMessages();
    }

    void press (int keyCode)
    {
        peer().handleKeyPress (juce::KeyPress (keyCode));
        drainMessages();
    }

    /** Runs what the last action posted (a button's click, an overlay change). */
    static void drainMessages()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (runMessageLoopUntil ([done] { return *done; }));
    }

    /** Where the keys go, for the messages of failed expectations. */
    juce::String focusReport()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return juce::String ("the window ") + (peer().isFocused() ? "has" : "does not have") + " the keyboard focus; "
             + (focused == nullptr ? juce::String ("no component has it")
                                   : "it goes to a " + juce::String (typeid (*focused).name()) + " named \"" + focused->getName() + "\"");
    }

    bool sliding() const
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();

        for (auto* c : editor->getChildren())
            if (animator.isAnimating (c))
                return true;

        return false;
    }

    /** The middle of a step of the first sequence's grid, at a height given as a fraction of
        the grid's, in the window. */
    juce::Point<int> stepPoint (int step, float height)
    {
        auto& grid = editor->sequencerPanel.firstGrid;
        const auto& s = *grid.getChildComponent (step);
        return editor->getLocalPoint (&grid, juce::Point<int> (s.getBounds().getCentreX(), (int) ((float) grid.getHeight() * height)));
    }

    TempoTakesClicks tempoTakesClicks;
    PresetsTestFolder presetsFolder;
    const KWPresetsFile::ScopedDefaultFolder presetsInTestFolder { presetsFolder.folder };
    KWProcessor processor;
    KWManager& manager = processor.manager;
    std::unique_ptr<KWEditor> editor;
};
} // namespace

TEST_F (EditorOnScreen, ATempoTypedAfterClickingTheTempoGoesToItsField)
{
    click (*editor->headerPanel.tempoButton);
    auto& field = editor->tempoPanel.tempoEditor;

    // The overlay slides in under a picture of itself; once in place the field has the keys.
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        return manager.currentExtraPanel.load() == KWExtraPanel::tempoPanel && ! sliding() && field.hasKeyboardFocus (false);
    })) << focusReport();
    EXPECT_EQ (field.getText(), "120");

    type ("140");
    EXPECT_EQ (field.getText(), "140");
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        return processor.playhead.bpm.load() == 140.0 && manager.currentExtraPanel.load() == KWExtraPanel::noPanel && ! sliding();
    }));
    EXPECT_EQ (editor->headerPanel.tempoButton->getButtonText(), "140");

    // The field slid away with the focus: Return and Space now press nothing, least of all the
    // invisible click area over the logo (the about overlay).
    press (juce::KeyPress::returnKey);
    press (juce::KeyPress::spaceKey);
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
    EXPECT_FALSE (editor->headerPanel.infoButton->hasKeyboardFocus (false)) << focusReport();
}

TEST_F (EditorOnScreen, ThePresetNameKeepsTheKeyboardThroughTheAlert)
{
    manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    auto& name = *editor->presetsPanel.nameEditor;
    auto& alert = *editor->presetsPanel.alertWindow;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding() && name.hasKeyboardFocus (false); })) << focusReport();

    type ("two words");
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (alert.isVisible());
    EXPECT_TRUE (name.hasKeyboardFocus (false)) << focusReport();

    // Mending the name goes on where it was, and hides the alert.
    press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (name.getText(), "two word");
    EXPECT_FALSE (alert.isVisible());

    // Clicking the alert away leaves the keys with the name as well.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (alert.isVisible());
    click (alert);
    EXPECT_FALSE (alert.isVisible());
    type ("s");
    EXPECT_EQ (name.getText(), "two words");
}

namespace
{
/** How many clicks the toolkit counted at the last press, wherever it went. */
struct ClickCounter : juce::MouseListener
{
    ClickCounter() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
    ~ClickCounter() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }
    void mouseDown (const juce::MouseEvent& e) override { clicks = e.getNumberOfClicks(); }
    int clicks = 0;
};

/** Every step of both sequences as the grids show it. */
std::vector<std::tuple<float, bool, bool>> pattern (KWManager& manager)
{
    std::vector<std::tuple<float, bool, bool>> steps;

    for (auto* sequencer : { manager.firstSequencer, manager.secondSequencer })
        for (auto& step : sequencer->steps)
            steps.emplace_back (step->getLevel(), step->on.load(), step->locked.load());

    return steps;
}
} // namespace

TEST_F (EditorOnScreen, NoClickThatOpensOrClosesAnOverlayOrLandsWhileOneSlidesEditsTheSteps)
{
    // Low in the third step of the first sequence, left of where the presets and settings
    // overlays lie: a press there draws that step's level down, or switches it.
    const auto onStep = stepPoint (2, 0.9f);
    const auto higher = stepPoint (4, 0.2f);

    struct Case
    {
        const char* what;
        KWExtraPanel open;                         // the overlay open and in place first
        std::function<void()> firstClick;          // what opens or closes an overlay
        KWExtraPanel after;
    };

    const Case cases[] = {
        { "a click on the about overlay dismisses it", KWExtraPanel::infoPanel,
          [&] { gesture ({ onStep }); }, KWExtraPanel::noPanel },
        { "a click beside the presets overlay closes it", KWExtraPanel::presetsPanel,
          [&] { gesture ({ onStep }); }, KWExtraPanel::noPanel },
        { "the settings overlay's close button closes it", KWExtraPanel::settingsPanel,
          [&] { gesture ({ centreOf (*editor->settingsPanel.closeButton) }); }, KWExtraPanel::noPanel },
        { "the save button opens the presets overlay", KWExtraPanel::noPanel,
          [&] { gesture ({ centreOf (*editor->headerPanel.saveButton) }); }, KWExtraPanel::presetsPanel },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.setCurrenExtraPanel (c.open);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding(); }));
        processor.undoManager.clearUndoHistory();
        const auto before = pattern (manager);

        // The click, then at once, while the overlay slides: a press on the same spot (the second
        // click of a double click), dragged across the grid. A press there switches or draws the
        // step, the drag the step it reaches.
        c.firstClick();
        ASSERT_EQ (manager.currentExtraPanel.load(), c.after);
        ASSERT_TRUE (sliding());
        gesture ({ onStep, higher });

        EXPECT_EQ (manager.currentExtraPanel.load(), c.after);
        EXPECT_TRUE (pattern (manager) == before) << "a step changed";
        EXPECT_FALSE (processor.undoManager.canUndo()) << "an edit was recorded";

        manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    }

    // Once every slide has ended, and with it the double click, the steps take clicks again.
    const auto lastPress = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime().toMilliseconds();
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        return ! sliding() && ! editor->maskButton.isVisible()
            && juce::Time::currentTimeMillis() >= lastPress + juce::MouseEvent::getDoubleClickTimeout();
    }));
    const auto before = pattern (manager);
    gesture ({ onStep, higher });
    EXPECT_FALSE (pattern (manager) == before);
}

TEST_F (EditorOnScreen, NoFurtherClickOfADoubleClickThatClosedAnOverlayEditsTheSteps)
{
    // Where a press draws the third step's level down or switches it, left of the presets and
    // settings overlays; and a point higher up in another step, for a drag.
    const auto onStep = stepPoint (2, 0.9f);
    const auto higher = stepPoint (4, 0.2f);
    const auto doubleClickTime = juce::MouseEvent::getDoubleClickTimeout();

    ClickCounter counter;

    const std::pair<const char*, KWExtraPanel> overlays[] = {
        { "a click on the about overlay", KWExtraPanel::infoPanel },
        { "a click beside the presets overlay", KWExtraPanel::presetsPanel },
        { "a click beside the settings overlay", KWExtraPanel::settingsPanel },
        { "a click beside the tempo overlay", KWExtraPanel::tempoPanel },
    };

    for (const int gap : { 200, 350 })
    {
        for (const auto& [what, overlay] : overlays)
        {
            SCOPED_TRACE (juce::String (what) + ", the second click " + juce::String (gap) + " ms after the first");
            manager.setCurrenExtraPanel (overlay);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding(); }));
            processor.undoManager.clearUndoHistory();
            const auto before = pattern (manager);

            // The first click closes the overlay, which has slid away by the second: a double
            // click for the toolkit, whose second press lands on the grid and drags across it.
            const auto first = juce::Time::currentTimeMillis();
            gesture ({ onStep }, first);
            ASSERT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding() && juce::Time::currentTimeMillis() >= first + gap; }));

            gesture ({ onStep, higher }, first + gap);
            EXPECT_GE (counter.clicks, 2) << "no double click for the toolkit";

            EXPECT_TRUE (pattern (manager) == before) << "a step changed";
            EXPECT_FALSE (processor.undoManager.canUndo()) << "an edit was recorded";

            // The double-click time passes before the next one.
            ASSERT_TRUE (runMessageLoopUntil ([&]
            {
                return ! editor->maskButton.isVisible() && juce::Time::currentTimeMillis() >= first + gap + doubleClickTime;
            }));
        }
    }

    // A new click edits as usual.
    const auto before = pattern (manager);
    gesture ({ onStep, higher });
    EXPECT_EQ (counter.clicks, 1);
    EXPECT_FALSE (pattern (manager) == before);
}

namespace
{
/** Everything a click in the editor can change, written out: the pattern (as a checksum), every
    parameter, the overlay shown, the input mode and the user presets. */
juce::String whatAClickCanChange (KWProcessor& processor)
{
    juce::String steps;

    for (const auto& [level, on, locked] : pattern (processor.manager))
        steps << juce::String (level, 3) << (on ? "+" : "-") << (locked ? "L" : "");

    juce::String text;
    text << "pattern " << juce::String::toHexString (steps.hashCode64()) << ", ";

    for (auto* parameter : processor.getParameters())
        text << parameter->getName (64) << " " << parameter->getValue() << ", ";

    text << "overlay " << (int) processor.manager.currentExtraPanel.load() << ", input mono " << (processor.volume->inputMono.load() ? "on" : "off") << ", presets";

    for (const auto& preset : processor.manager.state.getPresetsTree())
        text << " " << preset.getType().toString();

    return text;
}

/** Runs an action once, from the toolkit's timers, when it has come due: after every timer that
    came due before it, however late the message thread gets to them. */
struct WhenDue : juce::Timer
{
    WhenDue (juce::int64 time, std::function<void()> toRun)
        : dueTime (time), action (std::move (toRun))
    {
        timerCallback();
    }

    ~WhenDue() override { stopTimer(); }

    void timerCallback() override
    {
        // The toolkit's timers may come early.
        if (const auto left = dueTime - juce::Time::currentTimeMillis(); left > 0)
        {
            startTimer ((int) left);
            return;
        }

        stopTimer();
        action();
        done = true;
    }

    const juce::int64 dueTime;
    std::function<void()> action;
    bool done = false;
};

/** The popup menu that is open, if any. */
juce::Component* openMenu()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->getName() == "menu" ? modal : nullptr;
}
} // namespace

TEST_F (EditorOnScreen, ALatePressThatContinuesAClickThatClosedAnOverlayReachesNoControlAndOtherPressesAct)
{
    const auto doubleClickTime = juce::MouseEvent::getDoubleClickTimeout();
    auto& sequencer = editor->sequencerPanel;
    ClickCounter counter;

    struct Target
    {
        const char* what;
        juce::Point<int> press, release;
    };

    const auto& shuffle = sequencer.shuffleSlider;
    const auto shufflePoint = [&] (float proportion)
    {
        return editor->getLocalPoint (&shuffle, juce::Point<int> ((int) ((float) shuffle.getWidth() * proportion),
                                                                  shuffle.getHeight() / 2));
    };

    const Target targets[] = {
        { "a step of the first grid", stepPoint (2, 0.9f), stepPoint (4, 0.2f) },
        { "the backward button", centreOf (*editor->controlPanel.backwardsButton), {} },
        { "the shift-left button", centreOf (sequencer.moveLeftButton), {} },
        { "the factory presets button", centreOf (sequencer.factoryPresetsButton), {} },
        { "the shuffle slider", shufflePoint (0.7f), shufflePoint (0.9f) },
        { "the dice", centreOf (*editor->controlPanel.diceButton), {} },
    };

    for (const bool stalled : { false, true })
    for (const auto& target : targets)
    {
        SCOPED_TRACE (juce::String (target.what) + (stalled ? ", the message thread held up" : ", the press handed on late"));
        const auto pressTarget = [&] (juce::int64 pressTime)
        {
            if (target.release.isOrigin())
                gesture ({ target.press }, pressTime);
            else
                gesture ({ target.press, target.release }, pressTime);
        };

        manager.setCurrenExtraPanel (KWExtraPanel::infoPanel);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding(); }));

        // The first click closes the about overlay. The second comes 350 ms after it, within the
        // double-click time, but reaches the editor only after that time: the message thread is
        // held up beyond it (when it gets going again, the timers that came due meanwhile run
        // before the press is handed on), or it runs and the press waits unread (the toolkit
        // reads input from the display server that then waits for the server's next event).
        const auto first = juce::Time::currentTimeMillis();
        gesture ({ target.press }, first);
        ASSERT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
        const auto before = whatAClickCanChange (processor);

        WhenDue second (first + doubleClickTime + (stalled ? 150 : 300), [&] { pressTarget (first + 350); });
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding(); }));

        while (stalled && juce::Time::currentTimeMillis() < first + doubleClickTime + 250)
            juce::Thread::yield();

        ASSERT_TRUE (runMessageLoopUntil ([&] { return second.done; }));
        drainMessages();
        EXPECT_GE (counter.clicks, 2) << "no double click for the toolkit";
        EXPECT_EQ (whatAClickCanChange (processor), before);

        // A click of its own, the double-click time after the last press, acts (in the last
        // round only: a second one would leave most controls as the first did).
        if (stalled)
        {
            ASSERT_TRUE (runMessageLoopUntil ([&] { return juce::Time::currentTimeMillis() >= first + 350 + doubleClickTime; }));
            pressTarget (juce::Time::currentTimeMillis());
            drainMessages();
            EXPECT_EQ (counter.clicks, 1);
            EXPECT_NE (whatAClickCanChange (processor), before);
        }
    }

    // A click on the header right after a click that closed an overlay acts.
    manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding(); }));
    const auto first = juce::Time::currentTimeMillis();
    gesture ({ stepPoint (2, 0.9f) }, first);
    ASSERT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
    gesture ({ centreOf (*editor->headerPanel.settingsButton) }, first + 100);
    drainMessages();
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::settingsPanel);
}

TEST_F (EditorOnScreen, AClickThatClosesAMenuEditsNothingBeneathIt)
{
    for (const auto* name : { "First", "Second", "Third" })
        processor.manager.state.savePreset (name, 0);

    // The row of a preset in the presets overlay.
    const auto presetRow = [&] (int row) -> KWPresetItem&
    {
        auto* item = dynamic_cast<KWPresetItem*> (editor->presetsPanel.presetsList->getComponentForRowNumber (row));

        if (item == nullptr)
            throw std::runtime_error ("no row " + std::to_string (row));

        return *item;
    };

    auto& settings = editor->settingsPanel;

    struct Case
    {
        const char* what;
        KWExtraPanel overlay;                                  // open first
        std::function<juce::ComboBox&()> box;                 // whose list is open
        std::function<juce::Point<int> (int clicks)> beneath; // where the click beside the list goes
    };

    const Case cases[] = {
        { "the note-value list, a click on a step", KWExtraPanel::noPanel,
          [&]() -> juce::ComboBox& { return editor->sequencerPanel.quantizationBox; },
          [&] (int clicks) { return stepPoint (clicks, 0.5f); } },
        { "the note-value list, a click on the dice", KWExtraPanel::noPanel,
          [&]() -> juce::ComboBox& { return editor->sequencerPanel.quantizationBox; },
          [&] (int) { return centreOf (*editor->controlPanel.diceButton); } },
        { "the learn channel list of the settings, a click on their close button", KWExtraPanel::settingsPanel,
          [&]() -> juce::ComboBox& { return *dynamic_cast<KWMidiCCMappingList&> (*settings.ccMappingList).channelBox; },
          [&] (int) { return centreOf (*settings.closeButton); } },
        { "the quick-slot list of a preset, a click on another preset's delete button", KWExtraPanel::presetsPanel,
          [&]() -> juce::ComboBox& { return presetRow (0).quickPresetCombo; },
          [&] (int) { return centreOf (presetRow (1).removeButton); } },
    };

    for (const auto& c : cases)
    {
        for (const int clicks : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.what) + (clicks == 1 ? ", a single click" : ", a double click"));
            manager.setCurrenExtraPanel (c.overlay);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return ! sliding(); }));
            const auto before = whatAClickCanChange (processor);
            auto& box = c.box();
            const auto chosen = box.getSelectedId();

            click (box);
            ASSERT_TRUE (runMessageLoopUntil ([] { return openMenu() != nullptr; })) << "the list never opened";
            const auto beneath = c.beneath (clicks);
            ASSERT_FALSE (openMenu()->getScreenBounds().contains (editor->localPointToGlobal (beneath)))
                << "the click would land on the list";

            // The list asks where the display's pointer is, not only where the events say it is.
            // The window hears of the pointer only once the presses below have all been handed
            // on: none of its moves comes between them.
            juce::Desktop::setMousePosition (editor->localPointToGlobal (beneath));
            const auto first = juce::Time::currentTimeMillis();

            for (int i = 0; i < clicks; ++i)
                gesture ({ beneath }, first + 200 * i);

            ASSERT_TRUE (runMessageLoopUntil ([&] { return openMenu() == nullptr && ! box.isPopupActive(); }))
                << "the list stayed open";
            drainMessages();
            EXPECT_EQ (box.getSelectedId(), chosen);
            EXPECT_EQ (whatAClickCanChange (processor), before);

            // The pointer leaves the editor's window again, so that the next case's list neither
            // opens nor closes under it.
            juce::Desktop::setMousePosition (offTheEditor());

            // The double-click time passes before the next one.
            ASSERT_TRUE (runMessageLoopUntil ([&]
            {
                return juce::Time::currentTimeMillis() >= first + 200 * (clicks - 1) + juce::MouseEvent::getDoubleClickTimeout();
            }));
        }
    }
}

//==============================================================================
namespace
{
/** A host's window around an editor, on the display: it grows and shrinks with the editor and
    holds a strip of its own below it, so that its work area leaves the editor no more room than
    an editor 900 x 675 takes. At that size the editor fills the screen: an expand could not
    make it larger. */
struct WindowLeavingRoomFor900 : juce::Component, juce::ComponentListener
{
    explicit WindowLeavingRoomFor900 (juce::Component& e) : editor (e)
    {
        strip = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getHeight() - 675;
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        fit();
        addToDesktop (0);
        setVisible (true);
    }

    ~WindowLeavingRoomFor900() override
    {
        editor.removeComponentListener (this);
        removeChildComponent (&editor);
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override { fit(); }

    void fit() { setBounds (0, 0, editor.getWidth(), editor.getHeight() + strip); }

    juce::Component& editor;
    int strip = 0;
};
} // namespace

// Ardour keeps a plug-in's window at least at the size it opened at, and the collapse button is
// disabled while a press could not change the editor's size. A press during a collapse first
// ends it, then goes from where it was heading: the button judges that size in every respect,
// whether it fills the screen too, from the collapse's start through every step.
TEST (EditorFillingTheScreen, TheCollapseButtonJudgesACollapseUnderWayFromWhereItIsHeading)
{
    const struct { const char* what; juce::Rectangle<int> kept, from, heading; bool enabledOnTheWay; } cases[] = {
        // A press on the way ends at 820 x 615, which does not fill the screen: it expands.
        { "collapsing from the size that fills the screen", { 820, 615 }, { 900, 675 }, { 820, 615 }, true },
        // The collapse stops at the size the host keeps, which fills the screen: a press there
        // would collapse, and the host's size holds the editor where it stands.
        { "collapsing to the size the host keeps, which fills the screen", { 900, 675 }, { 1024, 768 }, { 900, 675 }, false },
    };

    /** Every change of a component's enablement. */
    struct Enablement : juce::ComponentListener
    {
        void componentEnablementChanged (juce::Component& c) override { changes.push_back (c.isEnabled()); }
        std::vector<bool> changes;
    };

    juce::Desktop::setMousePosition (juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getBottomRight()
                                     - juce::Point<int> (1, 1));
    PresetsTestFolder presetsFolder;
    const KWPresetsFile::ScopedDefaultFolder presetsInTestFolder { presetsFolder.folder };
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KWProcessor processor;
        std::unique_ptr<KWEditor> editor (dynamic_cast<KWEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setHostWindowMinimum (c.kept);
        editor->setSize (c.from.getWidth(), c.from.getHeight());
        const WindowLeavingRoomFor900 window (*editor);
        ASSERT_FALSE (window.getScreenBounds().contains (juce::Desktop::getMousePosition()))
            << "the display's pointer stands on the window";
        auto& button = *editor->headerPanel.collapseButton;
        ASSERT_TRUE (button.isEnabled());

        // The collapse starts, where it stands: none of its steps has run yet.
        processor.manager.setCollapseState();
        ASSERT_TRUE (animator.isAnimating (editor.get()));
        ASSERT_EQ (animator.getComponentDestination (editor.get()), c.heading);
        EXPECT_EQ (button.isEnabled(), c.enabledOnTheWay) << "as the collapse starts";

        Enablement enablement;
        button.addComponentListener (&enablement);
        ASSERT_TRUE (testing_support::slidesFinished (*editor));
        button.removeComponentListener (&enablement);
        EXPECT_TRUE (enablement.changes.empty()) << "the button changed on the way, at first to "
                                                 << (enablement.changes.front() ? "enabled" : "disabled");

        // A press does what the button showed.
        processor.manager.setCollapseState();
        ASSERT_TRUE (testing_support::slidesFinished (*editor));
        EXPECT_EQ (editor->getLocalBounds() != c.heading, c.enabledOnTheWay) << editor->getLocalBounds().toString();
    }
}
