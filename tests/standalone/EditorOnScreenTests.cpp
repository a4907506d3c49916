// The editor in a window of its own on the display, driven through that window as a user drives
// it: where clicks and typed keys go while the overlays open and close. Needs an X display (run
// through xvfb-run by ctest).

#include "KWEditor.h"
#include "KWProcessor.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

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
        editor.reset (dynamic_cast<KWEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // Mapping the window takes a moment; the focus can only be given once it is on screen.
        ASSERT_TRUE (runMessageLoopUntil ([this]
        {
            peer().grabFocus();
            return peer().isFocused();
        })) << "the window never took the keyboard focus";
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    /** A left click in the middle of the component, as the window hands it on. */
    void click (juce::Component& target)
    {
        const auto where = editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto now = juce::Time::currentTimeMillis();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;

        peer().handleMouseEvent (source, where, {}, juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer().handleMouseEvent (source, where, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
        peer().handleMouseEvent (source, where, {}, juce::MouseInputSource::defaultPressure, 0.0f, now + 2);
        drainMessages();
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

    TempoTakesClicks tempoTakesClicks;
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
