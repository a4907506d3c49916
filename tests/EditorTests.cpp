// The editor window: its stored size, the parameters its controls show, the overlays it
// switches, and two editors of two instances side by side.

#include <gtest/gtest.h>

#include "EditorSlides.h"
#include "HostNotifications.h"
#include "KWEditor.h"
#include "KWProcessor.h"
#include "PresetsTestFolder.h"
#include "TestMessageLoop.h"
#include "TextFitSupport.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace
{
namespace ids = KWIdentifiers;
using testing_support::slidesFinished;

std::unique_ptr<KWEditor> openEditor (KWProcessor& processor)
{
    return std::unique_ptr<KWEditor> (dynamic_cast<KWEditor*> (processor.createEditor()));
}

juce::ValueTree sizeTree (KWProcessor& processor)
{
    return processor.valueTreeState.state.getChildWithName (ids::windowsSize);
}

/** A click as the user makes it: delivered through the message loop. */
void click (juce::Button& button)
{
    button.triggerClick();
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([delivered] { return *delivered; }));
}

/** A controller message through the processor's MIDI learn, as the audio callback hands it on. */
void sendController (KWProcessor& processor, int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    processor.manager.midiLearnManager.processMidi (midi);
}

void setParameter (KWProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

TEST (Editor, RestoresTheStoredSize)
{
    struct Case { const char* name; juce::var width, height; int expectedWidth, expectedHeight; };
    const Case cases[] = {
        { "none stored", {}, {}, 1024, 768 },
        { "width without height", 1000, {}, 1000, 144 },
        { "not 4:3", 1000, 600, 1000, 600 },
        { "beyond the limits", 9000, 9000, 4096, 2304 },
        { "no numbers", "nan", "inf", 256, 144 },
    };

    for (const auto& c : cases)
    {
        KWProcessor processor;

        if (! c.width.isVoid())
        {
            auto tree = processor.valueTreeState.state.getOrCreateChildWithName (ids::windowsSize, nullptr);
            tree.setProperty (ids::windowsWidth, c.width, nullptr);
            if (! c.height.isVoid())
                tree.setProperty (ids::windowsHeight, c.height, nullptr);
        }

        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth) << c.name;
        EXPECT_EQ (editor->getHeight(), c.expectedHeight) << c.name;
        EXPECT_EQ (sizeTree (processor).isValid(), ! c.width.isVoid()) << c.name;
    }

    // A first editor stores no size (the state stays as it was) until it is resized.
    KWProcessor processor;
    auto editor = openEditor (processor);
    EXPECT_FALSE (sizeTree (processor).isValid());
}

TEST (Editor, StoresEveryResizeWithoutAnUndoStep)
{
    KWProcessor processor;
    auto editor = openEditor (processor);
    processor.undoManager.clearUndoHistory();

    editor->setSize (800, 600);
    EXPECT_EQ ((int) sizeTree (processor)[ids::windowsWidth], 800);
    EXPECT_EQ ((int) sizeTree (processor)[ids::windowsHeight], 600);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // The size travels with the project.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    editor.reset();

    KWProcessor reopened;
    reopened.setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto second = openEditor (reopened);
    EXPECT_EQ (second->getBounds().getWidth(), 800);
    EXPECT_EQ (second->getBounds().getHeight(), 600);
}

TEST (Editor, CollapseTogglesBetweenTheTwoSizes)
{
    KWProcessor processor;
    auto editor = openEditor (processor);

    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 1024, 768 }, { 820, 615 } },
        { { 820, 615 }, { 1024, 768 } },
        { { 900, 675 }, { 1024, 768 } },
    };

    for (const auto& [from, to] : cases)
    {
        editor->setSize (from.getWidth(), from.getHeight());
        processor.manager.setCollapseState();
        ASSERT_TRUE (slidesFinished (*editor));
        EXPECT_EQ (editor->getLocalBounds(), to);
        // The size the next editor opens at, once it has held: a state that held none stores
        // the default as none.
        EXPECT_TRUE (testing_support::runMessageLoopUntil ([&]
        {
            return (int) sizeTree (processor).getProperty (ids::windowsWidth, 1024) == to.getWidth();
        }));
    }
}

// A host may take a collapse and put back the size its window keeps at its next turn: Ardour
// 7.3 never shrinks a plug-in's window below the size it opened at. Only the size the editor
// ends up with is stored, and the host hears of nothing; a collapse it keeps is stored and
// reported.
TEST (Editor, ACollapseTheHostPutsBackIsNeitherStoredNorReported)
{
    /** Answers every shrink at its next turn with the size the editor opened at; the state
        watcher happens to look just before. */
    struct RefusingHost : juce::ComponentListener
    {
        explicit RefusingHost (KWEditor& e) : editor (&e) { editor->addComponentListener (this); }
        ~RefusingHost() override { if (editor != nullptr) editor->removeComponentListener (this); }

        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (! wasResized || c.getWidth() >= 1024 || std::exchange (*answerPending, true))
                return;

            juce::MessageManager::callAsync ([pending = answerPending, e = editor]
            {
                *pending = false;

                if (e != nullptr)
                {
                    e->processor.stateWatcher.checkForChanges();
                    e->setSize (1024, 768);
                }
            });
        }

        juce::Component::SafePointer<KWEditor> editor;
        std::shared_ptr<bool> answerPending = std::make_shared<bool> (false);
    };

    for (const bool hostRefuses : { true, false })
    {
        SCOPED_TRACE (hostRefuses ? "the host puts its size back" : "the host keeps the collapse");
        KWProcessor processor;
        auto editor = openEditor (processor);
        HostNotifications host (processor);
        processor.stateWatcher.checkForChanges();
        const auto toldBefore = host.count.load();
        std::optional<RefusingHost> refusing;

        if (hostRefuses)
            refusing.emplace (*editor);

        processor.manager.setCollapseState();
        ASSERT_TRUE (slidesFinished (*editor));

        if (hostRefuses)
        {
            ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return ! *refusing->answerPending; }));
            EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (1024, 768));
            EXPECT_FALSE (sizeTree (processor).isValid());
        }
        else
        {
            ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return sizeTree (processor).isValid(); }));
            EXPECT_EQ ((int) sizeTree (processor)[ids::windowsWidth], 820);
            EXPECT_EQ ((int) sizeTree (processor)[ids::windowsHeight], 615);
        }

        processor.stateWatcher.checkForChanges();
        EXPECT_EQ (host.count.load(), toldBefore + (hostRefuses ? 0 : 1));
    }
}

// Ardour takes a smaller size from the view, then puts back the size its window keeps, which is
// never below the size the view opened at: a collapse below it would show the editor small in a
// corner of the host's window, black around it, until then. The editor goes no smaller than that.
TEST (Editor, ACollapseGoesNoSmallerThanTheHostKeepsItsWindow)
{
    const struct { const char* what; juce::Rectangle<int> kept, from, to; } cases[] = {
        { "opened at the default size", { 1024, 768 }, { 1024, 768 }, { 1024, 768 } },
        { "opened between the two sizes", { 900, 675 }, { 1024, 768 }, { 900, 675 } },
        { "opened collapsed, expanded since", { 820, 615 }, { 1024, 768 }, { 820, 615 } },
        { "a host that lets its window shrink", {}, { 1024, 768 }, { 820, 615 } },
    };

    /** Every size the editor takes. */
    struct Sizes : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                seen.add (c.getLocalBounds());
        }

        juce::Array<juce::Rectangle<int>> seen;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KWProcessor processor;
        auto editor = openEditor (processor);
        editor->setHostWindowMinimum (c.kept);
        editor->setSize (c.from.getWidth(), c.from.getHeight());

        Sizes sizes;
        editor->addComponentListener (&sizes);
        processor.manager.setCollapseState();
        ASSERT_TRUE (slidesFinished (*editor));
        editor->removeComponentListener (&sizes);

        EXPECT_EQ (editor->getLocalBounds(), c.to) << editor->getLocalBounds().toString();

        for (const auto& seen : sizes.seen)
            EXPECT_TRUE (seen.getWidth() >= c.kept.getWidth() && seen.getHeight() >= c.kept.getHeight())
                << "the editor was " << seen.toString();
    }
}

// Where the host keeps its window at the size the editor stands at, no press of the collapse
// button could change it (Ardour, with an editor opened at the default size or larger): the
// button is disabled, and enabled again as soon as a press could act. At every step the button
// is enabled exactly when a press changes the size.
TEST (Editor, TheCollapseButtonIsDisabledWhileAPressCannotChangeTheSize)
{
    const struct { const char* what; juce::Point<int> opened; bool hostKeepsTheOpeningSize, enabled; } cases[] = {
        { "Ardour, opened at the default size",       { 1024, 768 }, true,  false },
        { "Ardour, opened larger",                    { 1200, 900 }, true,  false },
        { "Ardour, opened collapsed",                 { 820, 615 },  true,  true },
        { "Ardour, opened between the two sizes",     { 900, 675 },  true,  true },
        { "a host that lets its window shrink",       { 1024, 768 }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KWProcessor processor;
        auto size = processor.valueTreeState.state.getOrCreateChildWithName (ids::windowsSize, nullptr);
        size.setProperty (ids::windowsWidth, c.opened.x, nullptr);
        size.setProperty (ids::windowsHeight, c.opened.y, nullptr);

        // As the editor does in Ardour.
        auto editor = openEditor (processor);
        if (c.hostKeepsTheOpeningSize)
            editor->setHostWindowMinimum (editor->getLocalBounds());

        auto& button = *editor->headerPanel.collapseButton;
        EXPECT_EQ (button.isEnabled(), c.enabled);

        for (int press = 0; press < 3; ++press)
        {
            const auto before = editor->getLocalBounds();
            const bool enabled = button.isEnabled();
            processor.manager.setCollapseState();
            ASSERT_TRUE (slidesFinished (*editor));
            EXPECT_EQ (editor->getLocalBounds() != before, enabled) << "press " << press << " from " << before.toString();
        }
    }

    // It follows the size and the minimum.
    KWProcessor processor;
    auto editor = openEditor (processor);
    auto& button = *editor->headerPanel.collapseButton;

    /** The opacity of the icon's most opaque pixel. */
    const auto iconOpacity = [&button]
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        int most = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());

        return most;
    };

    EXPECT_GT (iconOpacity(), 0xe0);
    editor->setHostWindowMinimum (editor->getLocalBounds());
    EXPECT_FALSE (button.isEnabled());
    EXPECT_LT (iconOpacity(), 0x80) << "a disabled button looks like one that acts";

    editor->setSize (1200, 900);
    EXPECT_TRUE (button.isEnabled()) << "a press brings a larger editor back to the default size";
    editor->setSize (1024, 768);
    EXPECT_FALSE (button.isEnabled());
    editor->setHostWindowMinimum ({});
    EXPECT_TRUE (button.isEnabled());
}

// A window too small for the default size (the standalone program on a small screen) stops an
// expand short: the next press still collapses. A size the user chose still expands.
TEST (Editor, CollapseStillTogglesWhenTheWindowStopsAnExpandShort)
{
    KWProcessor processor;
    auto editor = openEditor (processor);

    // As the standalone window does, inside each resize of the editor.
    struct SmallScreen : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized && fitting && c.getWidth() > 900)
                c.setSize (900, 675);
        }

        bool fitting = true;
    } screen;

    editor->addComponentListener (&screen);
    editor->setSize (820, 615);

    for (const auto expected : { juce::Rectangle<int> (900, 675), { 820, 615 }, { 900, 675 }, { 820, 615 } })
    {
        processor.manager.setCollapseState();
        ASSERT_TRUE (slidesFinished (*editor));
        EXPECT_EQ (editor->getLocalBounds(), expected);
    }

    screen.fitting = false;
    editor->setSize (880, 660);
    processor.manager.setCollapseState();
    ASSERT_TRUE (slidesFinished (*editor));
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (1024, 768));
    editor->removeComponentListener (&screen);
}

// An editor closed while it collapses or expands (a host closing its window, the user closing
// it at once) stores the size the animation was going to, never one it passed on the way: the
// next editor opens at it.
TEST (Editor, AnEditorClosedDuringACollapseStoresTheSizeItWasGoingTo)
{
    const struct { const char* what; juce::Rectangle<int> from, to; } cases[] = {
        { "collapse", { 1024, 768 }, { 820, 615 } },
        { "expand", { 820, 615 }, { 1024, 768 } },
    };

    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KWProcessor processor;
        auto editor = openEditor (processor);

        const auto onTheWay = [&]
        {
            const auto size = editor->getLocalBounds();
            return animator.isAnimating (editor.get()) && size != c.from && size != c.to;
        };

        // The loop's messages are handled one at a time, so the first step of the animation is
        // caught before the next. A machine so busy that no step came within the 150 ms has the
        // animation end at once: it is tried again.
        bool caught = false;

        for (int attempt = 0; attempt < 50 && ! caught; ++attempt)
        {
            editor->setSize (c.from.getWidth(), c.from.getHeight());
            processor.manager.setCollapseState();
            caught = testing_support::runMessageLoopUntil ([&] { return onTheWay() || ! animator.isAnimating (editor.get()); })
                  && onTheWay();
        }

        ASSERT_TRUE (caught) << "no step of the animation came before its end";
        editor.reset();

        auto next = openEditor (processor);
        EXPECT_EQ (next->getLocalBounds(), c.to) << next->getLocalBounds().toString();
    }
}

TEST (Editor, ControlsAndModelShowTheSavedParameters)
{
    // A project saved with dry/wet and shuffle at 0, which the controls start at too.
    juce::MemoryBlock chunk;
    {
        KWProcessor saved;
        setParameter (saved, ids::dryWetAtt, 0.0f);
        setParameter (saved, ids::shuffleAtt, 0.0f);
        setParameter (saved, ids::smoothAtt, 0.25f);
        saved.getStateInformation (chunk);
    }

    KWProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    processor.undoManager.clearUndoHistory();
    auto editor = openEditor (processor);

    EXPECT_EQ (editor->sequencerPanel.dryWetSlider.getValue(), 0.0);
    EXPECT_EQ (editor->sequencerPanel.shuffleSlider.getValue(), 0.0);
    EXPECT_EQ (editor->sequencerPanel.smootherSlider.getValue(), 0.25);
    EXPECT_EQ (processor.volume->dryWet.load(), 0.0f);
    EXPECT_EQ (processor.firstSequencer.shuffle.load(), 0.0f);
    EXPECT_EQ (processor.volume->smoother.load(), 0.25f);

    // Opening the editor changes no parameter and makes no undo step.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue (ids::dryWetAtt)->load(), 0.0f);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // And it sounds fully dry: the input passes unchanged once the mix has settled.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, 512);
        processor.processBlock (audio, midi);
    }

    EXPECT_FLOAT_EQ (audio.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (audio.getSample (1, 511), 0.5f);
}

TEST (Editor, GridsEditLocksWhenOpenedWithLockEditingOn)
{
    KWProcessor processor;
    setParameter (processor, ids::keyLockAtt, 1.0f);
    ASSERT_TRUE (processor.firstSequencer.lockStepsActive.load());

    auto editor = openEditor (processor);
    EXPECT_TRUE (editor->sequencerPanel.lockAndResetButtons.lockStepsButton->getToggleState());
    EXPECT_TRUE (editor->sequencerPanel.firstGrid.lockMode);
    EXPECT_TRUE (editor->sequencerPanel.secondGrid.lockMode);
}

TEST (Editor, AParameterChangeReachesTheModelOnceWithTheEditorOpen)
{
    struct Counter : KWVolume::Listener
    {
        void dryWetChanged (float v) override { values.push_back (v); }
        std::vector<float> values;
    };

    KWProcessor processor;
    auto editor = openEditor (processor);
    Counter counter;
    processor.volume->addListener (&counter);

    setParameter (processor, ids::dryWetAtt, 0.3f);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&]
    {
        return editor->sequencerPanel.dryWetSlider.getValue() == (double) 0.3f;
    }));
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue)); // a second one would come by now

    EXPECT_EQ (counter.values, std::vector<float> { 0.3f });
    processor.volume->removeListener (&counter);
}

TEST (Editor, SwitchesOverlays)
{
    KWProcessor processor;
    auto editor = openEditor (processor);
    auto& manager = processor.manager;
    auto& e = *editor;

    manager.setCurrenExtraPanel (KWExtraPanel::infoPanel);
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_EQ (e.infoPanel.getBounds(), e.getLocalBounds());
    EXPECT_TRUE (e.maskButton.isVisible());

    manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_EQ (e.presetsPanel.getBounds(), e.presetsPanelBounds);
    EXPECT_EQ (e.infoPanel.getBottom(), 0);

    // The mask closes it.
    e.maskButton.onClick();
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
    EXPECT_EQ (e.presetsPanel.getX(), e.getWidth());
    EXPECT_FALSE (e.maskButton.isVisible());

    manager.setCurrenExtraPanel (KWExtraPanel::factoryPresetsPanel);
    EXPECT_TRUE (e.factoryPresetsPanel.isVisible());
    EXPECT_FALSE (e.glassReflection.isVisible());
    EXPECT_FALSE (e.maskButton.isVisible());

    manager.setCurrenExtraPanel (KWExtraPanel::midiOutPanel);
    EXPECT_FALSE (e.factoryPresetsPanel.isVisible());
    EXPECT_TRUE (e.midiOutPanel.isVisible());

    manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_FALSE (e.midiOutPanel.isVisible());
    EXPECT_TRUE (e.glassReflection.isVisible());
    EXPECT_EQ (e.settingsPanel.getBounds(), e.settingsPanelBounds);

    // A resize closes the open overlay.
    e.setSize (800, 600);
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_EQ (e.settingsPanel.getX(), e.getWidth());

    // An overlay chosen while the window collapses (a click within its 150 ms): the collapse
    // ends at once and the overlay opens at the size it was heading for.
    manager.setCollapseState();
    manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_EQ (e.getLocalBounds(), juce::Rectangle<int> (1024, 768));
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::presetsPanel);
    EXPECT_EQ (e.presetsPanel.getBounds(), e.presetsPanelBounds);
    EXPECT_TRUE (e.headerPanel.saveButton->getToggleState());
    EXPECT_TRUE (e.maskButton.isVisible());

    // Collapsing, or growing back, with an overlay open closes it; it slides away from every
    // size the window passes through and comes to rest beyond the edge of the last one.
    for (const auto target : { juce::Rectangle<int> (820, 615), juce::Rectangle<int> (1024, 768) })
    {
        manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
        ASSERT_TRUE (slidesFinished (e));
        manager.setCollapseState();
        ASSERT_TRUE (slidesFinished (e));
        EXPECT_EQ (e.getLocalBounds(), target);
        EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
        EXPECT_EQ (e.presetsPanel.getX(), e.getWidth()) << target.toString();
        EXPECT_FALSE (e.headerPanel.saveButton->getToggleState());
    }

    // The same for a resize right after an overlay was closed, while it still slides away.
    manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
    ASSERT_TRUE (slidesFinished (e));
    manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    e.setSize (1400, 1050);
    ASSERT_TRUE (slidesFinished (e));
    EXPECT_EQ (e.settingsPanel.getX(), e.getWidth());
}

// The refusal of a preset name stands where the SAVE button belongs: however the overlay
// closes, it goes with it, and the overlay opens again with its SAVE button.
TEST (Editor, ARefusedPresetNameGoesWithThePresetsOverlay)
{
    KWProcessor processor;
    auto editor = openEditor (processor);
    auto& manager = processor.manager;
    auto& presets = editor->presetsPanel;

    const struct { const char* what; std::function<void()> close; } closings[] = {
        { "its close button", [&] { click (*presets.closeButton); } },
        { "a click beside it", [&] { editor->maskButton.onClick(); } },
        { "another overlay chosen", [&] { manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel); } },
        { "a resize", [&] { editor->setSize (800, 600); } },
    };

    for (const auto& c : closings)
    {
        SCOPED_TRACE (c.what);
        manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
        ASSERT_TRUE (slidesFinished (*editor));
        presets.nameEditor->setText ("R&B", true);
        click (*presets.saveButton);
        ASSERT_TRUE (presets.alertWindow->isVisible());

        c.close();
        ASSERT_TRUE (slidesFinished (*editor));
        ASSERT_NE (manager.currentExtraPanel.load(), KWExtraPanel::presetsPanel);
        EXPECT_FALSE (presets.alertWindow->isVisible()) << "as the overlay closed";

        manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
        ASSERT_TRUE (slidesFinished (*editor));
        EXPECT_FALSE (presets.alertWindow->isVisible()) << "as the overlay opened again";
        manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
        ASSERT_TRUE (slidesFinished (*editor));
    }
}

TEST (Editor, OverlayButtonsLightWhateverOpensTheirOverlay)
{
    KWProcessor processor;
    auto editor = openEditor (processor);
    auto& manager = processor.manager;
    auto& factoryButton = editor->sequencerPanel.factoryPresetsButton;
    auto& midiOutButton = editor->sequencerPanel.midiOutButton;

    manager.midiLearnManager.mappings[26] = 20; // Factory_Presets
    manager.midiLearnManager.mappings[27] = 21; // Midi_Out_Panel

    sendController (processor, 20, 127);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return editor->factoryPresetsPanel.isVisible(); }));
    EXPECT_TRUE (factoryButton.getToggleState());

    sendController (processor, 21, 127);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return editor->midiOutPanel.isVisible(); }));
    EXPECT_TRUE (midiOutButton.getToggleState());
    EXPECT_FALSE (factoryButton.getToggleState());

    // So the first click on the lit button closes the overlay.
    click (midiOutButton);
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
    EXPECT_FALSE (editor->midiOutPanel.isVisible());
    EXPECT_FALSE (midiOutButton.getToggleState());

    // The header's overlays too.
    manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
    EXPECT_TRUE (editor->headerPanel.settingsButton->getToggleState());
    click (*editor->headerPanel.settingsButton);
    EXPECT_EQ (manager.currentExtraPanel.load(), KWExtraPanel::noPanel);
}

TEST (Editor, LearnShowsLearnModeWhichEndsWithOneClickOrWithTheEditor)
{
    KWProcessor processor;
    auto editor = openEditor (processor);
    auto& manager = processor.manager;

    click (*editor->headerPanel.learnButton);
    EXPECT_TRUE (manager.midiLearnActive.load());
    EXPECT_TRUE (editor->midiMappingPanel.isVisible());

    // Another overlay, or a resize, hides the learn overlay; learn mode stays on, and LEARN
    // says so.
    manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    EXPECT_FALSE (editor->midiMappingPanel.isVisible());
    EXPECT_TRUE (manager.midiLearnActive.load());
    EXPECT_TRUE (editor->headerPanel.learnButton->getToggleState());

    editor->setSize (800, 600);
    EXPECT_TRUE (manager.midiLearnActive.load());
    EXPECT_TRUE (editor->headerPanel.learnButton->getToggleState());

    // One click ends it.
    click (*editor->headerPanel.learnButton);
    EXPECT_FALSE (manager.midiLearnActive.load());
    EXPECT_FALSE (editor->headerPanel.learnButton->getToggleState());

    // Closing the editor ends it too: a controller then acts instead of being learned, and the
    // next editor shows learn mode off.
    manager.midiLearnManager.setSelectedMapping (0);
    manager.midiLearnManager.mappings[11] = 21; // Dry_Wet
    click (*editor->headerPanel.learnButton);
    ASSERT_TRUE (manager.midiLearnActive.load());
    editor.reset();

    EXPECT_FALSE (manager.midiLearnActive.load());
    EXPECT_FALSE (manager.midiLearnManager.learnActive.load());
    sendController (processor, 21, 0);
    EXPECT_EQ (processor.volume->dryWet.load(), 0.0f);
    EXPECT_EQ (manager.midiLearnManager.mappings[0], 0);

    editor = openEditor (processor);
    EXPECT_FALSE (editor->headerPanel.learnButton->getToggleState());
    EXPECT_FALSE (editor->midiMappingPanel.isVisible());
}

TEST (Editor, PanelsKeptAsImagesShowALayoutChangedWhileTheEditorIsOffScreen)
{
    KWProcessor processor;
    auto editor = openEditor (processor);
    const auto snapshot = [&] { return editor->createComponentSnapshot (editor->getLocalBounds()); };

    // The same window painted afresh, with no image kept by any panel.
    const auto paintedAfresh = [&]
    {
        std::vector<juce::Component*> buffered;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            if (c.getCachedComponentImage() != nullptr)
                buffered.push_back (&c);
            for (auto* child : c.getChildren())
                collect (*child);
        };
        collect (*editor);

        for (auto* c : buffered)
            c->setBufferedToImage (false);
        const auto image = snapshot();
        for (auto* c : buffered)
            c->setBufferedToImage (true);
        return image;
    };

    snapshot(); // the panels keep their images of the stereo layout

    for (const float stereo : { 0.0f, 1.0f })
    {
        setParameter (processor, ids::splitActiveButtonAtt, stereo);
        ASSERT_TRUE (testing_support::runMessageLoopUntil ([&]
        {
            return editor->sequencerPanel.secondGrid.isVisible() == (stereo > 0.5f);
        }));

        const auto shown = snapshot();
        const auto expected = paintedAfresh();
        int differing = 0;

        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 12)
                    ++differing;
            }

        // A few edge pixels come out anti-aliased a little differently through a kept image;
        // strips of a stale layout are tens of thousands.
        EXPECT_LT (differing, 100) << (stereo > 0.5f ? "back to stereo" : "mono");
    }
}

TEST (Editor, TempoOverlayClampsATypedNumberAndLeavesTheTempoForTextWithoutOne)
{
    constexpr double before = 133.0;
    constexpr double unchanged = -1.0;

    const std::pair<const char*, double> cases[] = {
        { "140", 140.0 }, { "  97.5bpm", 97.5 }, { "0", 10.0 }, { "-120", 10.0 }, { "5", 10.0 },
        { "1e9", 900.0 }, { "inf", 900.0 },
        { "abc", unchanged }, { "", unchanged }, { "x1", unchanged }, { "  ", unchanged }, { "-", unchanged },
        { ".", unchanged }, { "nan", unchanged },
    };

    KWProcessor processor;
    auto editor = openEditor (processor);

    for (const auto& [text, expected] : cases)
    {
        processor.playhead.setTempo (before);
        processor.manager.setCurrenExtraPanel (KWExtraPanel::tempoPanel);
        EXPECT_EQ (editor->tempoPanel.tempoEditor.getText(), "133");

        editor->tempoPanel.tempoEditor.setText (text);
        editor->tempoPanel.setButton.onClick();
        EXPECT_EQ (processor.playhead.bpm.load(), expected == unchanged ? before : expected) << text;
        EXPECT_EQ (processor.manager.currentExtraPanel.load(), KWExtraPanel::noPanel) << text;
    }

    ASSERT_TRUE (slidesFinished (*editor));
    EXPECT_LE (editor->tempoPanel.getBottom(), 0);
}

TEST (Editor, TwoEditorsOfTwoInstancesDoNotDisturbEachOther)
{
    KWProcessor first, second;
    auto a = openEditor (first);
    auto b = openEditor (second);

    // Both overlays slide at once; switching one editor's overlay leaves the other's slide going.
    first.manager.setCurrenExtraPanel (KWExtraPanel::infoPanel);
    second.manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    second.manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
    ASSERT_TRUE (slidesFinished (*a));
    ASSERT_TRUE (slidesFinished (*b));
    EXPECT_EQ (a->infoPanel.getBounds(), a->infoPanelBounds);
    EXPECT_EQ (b->settingsPanel.getBounds(), b->settingsPanelBounds);
    EXPECT_EQ (first.manager.currentExtraPanel.load(), KWExtraPanel::infoPanel);

    // The editor closed last does not take the look of the one still open with it.
    b.reset();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), &a->defaultLAF);
    a.reset();
    EXPECT_EQ (dynamic_cast<KWDefaultLAF*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

TEST (Editor, ClosesWhileOverlaysSlideAndTimersRun)
{
    KWProcessor processor;
    processor.playhead.playing = true;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (auto panel : { KWExtraPanel::infoPanel, KWExtraPanel::presetsPanel, KWExtraPanel::tempoPanel })
    {
        auto editor = openEditor (processor);

        // The collapse has moved the editor at least once, and the overlay chosen then slides in.
        const auto collapsingFrom = editor->getBounds();
        processor.manager.setCollapseState();
        EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return editor->getBounds() != collapsingFrom; }));
        processor.manager.setCurrenExtraPanel (panel);
        ASSERT_TRUE (animator.isAnimating());
        editor.reset();

        // Its slides end with it, and nothing it left queued starts another once it has run.
        EXPECT_FALSE (animator.isAnimating());
        EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
        EXPECT_FALSE (animator.isAnimating());
    }
}

TEST (Editor, EveryTextReadsWholeAtEverySize)
{
    PresetsTestFolder presetsFolder;
    const KWPresetsFile::ScopedDefaultFolder useTestPresets (presetsFolder.folder);
    KWProcessor processor;
    auto& manager = processor.manager;

    // What the overlays list: user presets on quick slots, learned controllers, an output on.
    for (auto name : { "Deep_Pulse", "Offbeat.Chop", "Stutter_16ths" })
        manager.state.savePreset (name, 0);
    for (auto slot : { 0, 7, 12 })
        manager.state.addQuickPreset (slot);
    manager.midiLearnManager.mappings[0] = 7;
    manager.midiLearnManager.mappings[11] = 121;
    manager.midiOut.setOutActive1 (true);

    auto editor = openEditor (processor);

    // From 640 x 480 up a text shows at its full size; below, where the texts are a few pixels
    // high, a fitted text may be squeezed, but none is cut short nor runs into another. A host
    // may also keep a size that is not 4:3.
    struct Size { int width, height; bool squeezingCounts; };
    const Size sizes[] = {
        { 256, 192, false }, { 320, 240, false }, { 400, 300, false }, { 512, 384, false }, { 640, 480, true },
        { 820, 615, true }, { 1024, 768, true }, { 1200, 900, true }, { 1200, 966, true }, { 1400, 1050, true },
        { 1600, 1200, true }, { 2048, 1536, true }, { 3072, 2304, true },
    };

    const std::pair<KWExtraPanel, const char*> views[] = {
        { KWExtraPanel::noPanel, "main" }, { KWExtraPanel::infoPanel, "info" }, { KWExtraPanel::tempoPanel, "tempo" },
        { KWExtraPanel::presetsPanel, "presets" }, { KWExtraPanel::settingsPanel, "settings" },
        { KWExtraPanel::factoryPresetsPanel, "factory presets" }, { KWExtraPanel::midiOutPanel, "MIDI out" },
        { KWExtraPanel::midiLearnPanel, "learn" },
    };

    for (const auto& size : sizes)
    {
        editor->setSize (size.width, size.height);

        for (const auto& [view, name] : views)
        {
            if (view == KWExtraPanel::midiLearnPanel)
                manager.setMidiLearnActive (true, true);
            else
                manager.setCurrenExtraPanel (view);

            juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true); // where the slides end
            const auto problems = textfit::findUnreadableTexts (textfit::recordGlyphs (*editor), size.squeezingCounts);
            EXPECT_TRUE (problems.isEmpty()) << size.width << " x " << size.height << ", " << name << ":\n"
                                             << problems.joinIntoString ("\n");

            if (view == KWExtraPanel::midiLearnPanel)
                manager.setMidiLearnActive (false, true);
        }
    }
}
