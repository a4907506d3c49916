// The window reaches the toolkit's connection to the X server (see XEventWake); the toolkit
// reads this only where it draws through X11.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "KWStandaloneFilterWindow.h"
#include "KWPanelButtonLAF.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace juce
{

/** The smallest size the editor's limits allow it in its shape. */
static Point<int> smallestSizeWithin (const ComponentBoundsConstrainer& limits)
{
    const auto ratio = limits.getFixedAspectRatio();

    if (ratio <= 0.0)
        return { limits.getMinimumWidth(), limits.getMinimumHeight() };

    return { jmax (limits.getMinimumWidth(), roundToInt (limits.getMinimumHeight() * ratio)),
             jmax (limits.getMinimumHeight(), roundToInt (limits.getMinimumWidth() / ratio)) };
}

#if JUCE_LINUX || JUCE_BSD
//==============================================================================
/** Hands the toolkit the X events it has read from the server but not yet handled.

    The toolkit handles X events when its connection to the server has data waiting. Events
    that come in while it waits for the answer to a question of its own (it asks the window
    manager's state of the window many times while the editor grows) are read together with
    that answer and then sit in the queue, unhandled, until something else arrives: a mouse
    move, say. One of them is the exposure that asks for the area the window has grown by to
    be painted, so after an expand part of the window stayed white until the mouse moved. */
class KWStandaloneFilterWindow::XEventWake : private Timer
{
public:
    XEventWake() { startTimer (20); }

private:
    void timerCallback() override
    {
        auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return;

        int waiting = 0, connection = -1;

        {
            XWindowSystemUtilities::ScopedXLock lock;
            auto& x = *X11Symbols::getInstance();
            waiting = x.xEventsQueued (display, QueuedAlready);
            connection = x.xConnectionNumber (display);
        }

        // The toolkit's own handler, as when the connection has data: it handles the queue.
        if (waiting > 0)
            LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    }
};
#else
class KWStandaloneFilterWindow::XEventWake {};
#endif

//==============================================================================
/** The window's content: the editor, with the mute bar above it while the input is muted. */
class KWStandaloneFilterWindow::MainContentComponent : public Component,
                                                       private Value::Listener,
                                                       private Button::Listener,
                                                       private ComponentListener
{
public:
    explicit MainContentComponent (KWStandaloneFilterWindow& filterWindow)
        : owner (filterWindow), notification (this)
    {
        auto* holder = owner.getPluginHolder();

        if (holder->processor->hasEditor())
            editor.reset (holder->processor->createEditorIfNeeded());
        else
            editor = std::make_unique<GenericAudioProcessorEditor> (*holder->processor);

        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            componentMovedOrResized (*editor, false, true);
            addAndMakeVisible (editor.get());
        }

        addChildComponent (notification);

        if (holder->processorHasPotentialFeedbackLoop)
        {
            holder->shouldMuteInput.addListener (this);
            shouldShowNotification = (bool) holder->shouldMuteInput.getValue();
        }

        inputMutedChanged (shouldShowNotification);
    }

    ~MainContentComponent() override
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);

            if (auto* holder = owner.getPluginHolder())
                holder->processor->editorBeingDeleted (editor.get());

            editor = nullptr;
        }

        if (auto* holder = owner.getPluginHolder())
            holder->shouldMuteInput.removeListener (this);
    }

    void paint (Graphics& g) override
    {
        g.fillAll (Colours::black);
    }

    AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void resized() override
    {
        auto r = getLocalBounds();

        if (shouldShowNotification)
            notification.setBounds (r.removeFromTop (notificationHeight));

        if (editor != nullptr)
        {
            // The editor may be scaled: its bounds are in its own coordinates.
            const auto area = editor->getLocalArea (this, r);
            const auto origin = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
            auto bounds = area.withPosition (origin.toInt());

            // A window manager may ask the window for any size, one smaller than a thumbnail
            // too (`xdotool windowsize`): below its smallest size the editor takes that size, and
            // the window grows back around it, as it does around a corner drag.
            const auto smallest = editor->getConstrainer() != nullptr ? smallestSizeWithin (*editor->getConstrainer())
                                                                      : Point<int>();
            const auto tooSmall = bounds.getWidth() < smallest.x || bounds.getHeight() < smallest.y;

            if (tooSmall)
                bounds.setSize (smallest.x, smallest.y);

            editor->setBounds (bounds);

            // Already at its smallest size, the editor tells of no change.
            if (tooSmall)
                componentMovedOrResized (*editor, false, true);
        }
    }

private:
    //==============================================================================
    class NotificationArea : public Component
    {
    public:
        explicit NotificationArea (Button::Listener* listener)
        {
            setOpaque (true);

            messageLabel.setText ("Audio input is muted to avoid feedback loop", dontSendNotification);
            messageLabel.setColour (Label::textColourId, Colours::white);
            unmuteButton.setButtonText ("UNMUTE INPUT");
            unmuteButton.addListener (listener);
            unmuteButton.setLookAndFeel (&unmuteButtonLAF);

            addAndMakeVisible (messageLabel);
            addAndMakeVisible (unmuteButton);
        }

        ~NotificationArea() override
        {
            unmuteButton.setLookAndFeel (nullptr);
        }

        void paint (Graphics& g) override
        {
            g.fillAll (Colour (0xff1b1c1f));
        }

        void resized() override
        {
            auto r = getLocalBounds().reduced (5);
            unmuteButton.setBounds (r.removeFromRight (jmin (100, r.getWidth())));
            messageLabel.setBounds (r);
        }

        Label messageLabel { "notification" };
        TextButton unmuteButton;
        KWPanelButtonLAF unmuteButtonLAF;
    };

    //==============================================================================
    void valueChanged (Value& value) override
    {
        inputMutedChanged ((bool) value.getValue());
    }

    void buttonClicked (Button*) override
    {
        if (auto* holder = owner.getPluginHolder())
            holder->setInputMuted (false);
    }

    void componentMovedOrResized (Component&, bool, bool) override
    {
        if (editor != nullptr)
        {
            const auto rect = getSizeToContainEditor();
            setSize (rect.getWidth(), rect.getHeight() + (shouldShowNotification ? notificationHeight : 0));
        }
    }

    void inputMutedChanged (bool newInputMutedValue)
    {
        shouldShowNotification = newInputMutedValue;
        notification.setVisible (shouldShowNotification);

        if (editor != nullptr)
            componentMovedOrResized (*editor, false, true);
    }

    Rectangle<int> getSizeToContainEditor() const
    {
        if (editor != nullptr)
            return getLocalArea (editor.get(), editor->getLocalBounds());

        return {};
    }

    KWStandaloneFilterWindow& owner;
    NotificationArea notification;
    std::unique_ptr<AudioProcessorEditor> editor;
    bool shouldShowNotification = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

//==============================================================================
KWStandaloneFilterWindow::KWStandaloneFilterWindow (const String& title,
                                                    Colour backgroundColour,
                                                    PropertySet* settingsToUse,
                                                    bool takeOwnershipOfSettings,
                                                    const String& preferredDefaultDeviceName,
                                                    const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                    const Array<KWStandalonePluginHolder::PluginInOuts>& constrainToConfiguration,
                                                    bool autoOpenMidiDevices)
    : KWStandaloneFilterWindowBase (title, backgroundColour,
                                    DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (false);

    xEventWake = std::make_unique<XEventWake>();

    workAreaConstrainer.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
    setConstrainer (&workAreaConstrainer);

    pluginHolder = std::make_unique<KWStandalonePluginHolder> (settingsToUse, takeOwnershipOfSettings,
                                                               preferredDefaultDeviceName, preferredSetupOptions,
                                                               constrainToConfiguration, autoOpenMidiDevices);

    auto* content = new MainContentComponent (*this);

    if (auto* editor = content->getEditor())
        if (auto* limits = editor->getConstrainer())
            editorMaximum = { limits->getMaximumWidth(), limits->getMaximumHeight() };

    setContentOwned (content, true);

    auto* settings = pluginHolder->settings.get();
    const auto x = settings != nullptr ? KWStandalonePluginHolder::readInt (*settings, "windowX", unsetPosition) : unsetPosition;
    const auto y = settings != nullptr ? KWStandalonePluginHolder::readInt (*settings, "windowY", unsetPosition) : unsetPosition;

    if (x != unsetPosition && y != unsetPosition)
        setBoundsConstrained ({ x, y, getWidth(), getHeight() });
    else
        centreWithSize (getWidth(), getHeight());
}

KWStandaloneFilterWindow::~KWStandaloneFilterWindow()
{
    if (pluginHolder->settings != nullptr)
    {
        pluginHolder->settings->setValue ("windowX", getX());
        pluginHolder->settings->setValue ("windowY", getY());
    }

    // No block may reach the processor once its editor starts going away.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;

    // The constrainer is a member, gone before the toolkit's window is.
    setConstrainer (nullptr);
}

void KWStandaloneFilterWindow::resized()
{
    DocumentWindow::resized();

    // The window takes the size of its content, which follows the editor (its corner, its
    // collapse and expand, a stored size, the mute bar coming and going).
    keepWithinWorkArea();
}

void KWStandaloneFilterWindow::moved()
{
    DocumentWindow::moved();
    keepWithinWorkArea();
}

void KWStandaloneFilterWindow::keepWithinWorkArea()
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());
    auto* editor = content != nullptr ? content->getEditor() : nullptr;
    auto* editorLimits = editor != nullptr ? editor->getConstrainer() : nullptr;
    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (getBounds());

    if (editorLimits == nullptr || display == nullptr || keepingWithinWorkArea || editorMaximum.isOrigin())
        return;

    const ScopedValueSetter<bool> keeping (keepingWithinWorkArea, true);
    const auto area = display->userArea;

    // The title bar and the borders around the content, and the mute bar above the editor. Not
    // the window's size less the editor's: a window manager's resize (one larger than the
    // screen, say) reaches the window, and moved(), before the content has followed it.
    const auto border = getContentComponentBorder();
    const auto around = [&]
    {
        return Point<int> (border.getLeftAndRight() + content->getWidth() - editor->getWidth(),
                           border.getTopAndBottom() + content->getHeight() - editor->getHeight());
    };

    // No room, however small, makes the editor smaller than this.
    const auto smallest = smallestSizeWithin (*editorLimits);

    const auto limitEditorTo = [&] (Point<int> room)
    {
        editorLimits->setMaximumSize (jlimit (smallest.x, editorMaximum.x, room.x),
                                      jlimit (smallest.y, editorMaximum.y, room.y));
    };

    // Made smaller only when larger than the whole area: the window moves before it shrinks.
    limitEditorTo (Point<int> (area.getWidth(), area.getHeight()) - around());

    if (editor->getWidth() > editorLimits->getMaximumWidth() || editor->getHeight() > editorLimits->getMaximumHeight())
        editorLimits->checkComponentBounds (editor);

    workAreaConstrainer.checkComponentBounds (this);

    // The corner stops where the window meets the area's edges.
    limitEditorTo (area.getBottomRight() - getPosition() - around());
}

void KWStandaloneFilterWindow::closeButtonPressed()
{
    pluginHolder->savePluginState();
    JUCEApplicationBase::quit();
}

} // namespace juce
