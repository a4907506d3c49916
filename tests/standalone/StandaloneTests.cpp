// The standalone program's shell and device settings, on fake sound cards; needs an X display
// (run through xvfb-run by ctest).

// Some tests talk to the X server through the toolkit's own connection. The X headers come
// after the test framework's, whose names they would take.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "AllocationCounter.h"
#include "FakeAudioDevices.h"
#include "KWProcessor.h"
#include "KWSettingsPanel.h"
#include "KWSettingsPanelLAF.h"
#include "KWStandaloneFilterApp.h"
#include "KWStandaloneFilterWindow.h"
#include "KWStandaloneSettingsPanel.h"
#include "TestMessageLoop.h"
#include "TextFitSupport.h"

#include <optional>

using testing_support::runMessageLoopUntil;

namespace
{
/** A settings file of its own in a temporary folder, opened again for every "run". */
struct SettingsFile
{
    SettingsFile() { folder.createDirectory(); }
    ~SettingsFile() { folder.deleteRecursively(); }

    std::unique_ptr<juce::PropertiesFile> open() const
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Morvane";
        options.filenameSuffix = ".settings";
        options.millisecondsBeforeSaving = -1;
        return std::make_unique<juce::PropertiesFile> (folder.getChildFile ("Morvane.settings"), options);
    }

    void write (const juce::String& key, const juce::String& value) const
    {
        auto file = open();
        file->setValue (key, value);
        file->saveIfNeeded();
    }

    juce::File folder { juce::File::createTempFile ("morvane-standalone") };
};

/** A holder whose real devices (if this machine has any) are closed, so the test drives it. */
std::unique_ptr<juce::KWStandalonePluginHolder> makeHolder (juce::PropertySet* settings)
{
    auto holder = std::make_unique<juce::KWStandalonePluginHolder> (settings, false);
    holder->deviceManager.closeAudioDevice();
    return holder;
}

KWProcessor& processorOf (juce::KWStandalonePluginHolder& holder)
{
    return *dynamic_cast<KWProcessor*> (holder.processor.get());
}

float shuffleOf (juce::KWStandalonePluginHolder& holder)
{
    return processorOf (holder).valueTreeState.getParameter ("shuffleAtt")->getValue();
}

/** Runs blocks of a constant input through the holder like a device, returns the last output
    sample of the left channel. */
float playBlocks (juce::KWStandalonePluginHolder& holder, int blocks)
{
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    float last = -1.0f;

    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (in.getWritePointer (ch), 0.5f, 512);

        out.clear();
        holder.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 512, {});
        last = out.getSample (0, 511);
    }

    return last;
}

/** A device's buffers: runs blocks of a constant input, left and right, through the holder as a
    device with that many input channels would; returns the last output sample of both channels. */
struct StereoBlocks
{
    std::pair<float, float> play (juce::KWStandalonePluginHolder& holder, int blocks,
                                  float left, float right, int numInputs = 2)
    {
        juce::FloatVectorOperations::fill (in.getWritePointer (0), left, 512);
        juce::FloatVectorOperations::fill (in.getWritePointer (1), right, 512);

        for (int b = 0; b < blocks; ++b)
        {
            out.clear();
            holder.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numInputs,
                                                     out.getArrayOfWritePointers(), 2, 512, {});
        }

        return { out.getSample (0, 511), out.getSample (1, 511) };
    }

    juce::AudioBuffer<float> in { 2, 512 }, out { 2, 512 };
};

juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

/** Makes the process look like a standalone application, as the settings overlay asks. */
struct RunsAsApplication
{
    RunsAsApplication() { juce::JUCEApplicationBase::createInstance = [] { return (juce::JUCEApplicationBase*) nullptr; }; }
    ~RunsAsApplication() { juce::JUCEApplicationBase::createInstance = nullptr; }
};

struct WrapperTypeStandalone
{
    WrapperTypeStandalone() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone; }
    ~WrapperTypeStandalone() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined; }
};
} // namespace

//==============================================================================
TEST (StandaloneHolder, MutedInputIsSilentWhileMidiStillFlows)
{
    SettingsFile file;
    auto settings = file.open();
    auto holder = makeHolder (settings.get());
    auto& processor = processorOf (*holder);

    ASSERT_TRUE (holder->isInputMuted());
    ASSERT_TRUE (holder->processorHasPotentialFeedbackLoop);

    // All dry: whatever reaches the processor's input comes out.
    processor.volume->setDryWet (0.0f);

    FakeAudioDevice device ("Fake", "Fake", {});
    device.open (3, 3, 44100.0, 512);
    holder->audioDeviceAboutToStart (&device);

    auto& learn = processor.manager.midiLearnManager;
    learn.setMidiLearnActive (true);
    learn.setSelectedMapping (5);
    holder->player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 20, 64)
                                                           .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));

    EXPECT_EQ (playBlocks (*holder, 8), 0.0f) << "the muted input reached the processor";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return learn.getMapping (5) == 20; }))
        << "a controller sent while muted was not learned";

    holder->setInputMuted (false);
    EXPECT_FLOAT_EQ (playBlocks (*holder, 8), 0.5f) << "the unmuted input did not reach the processor";

    holder->audioDeviceStopped();
}

TEST (StandaloneHolder, InputMonoSumsTheDeviceInputBeforeTheEffect)
{
    SettingsFile file;
    auto settings = file.open();
    auto holder = makeHolder (settings.get());
    auto& processor = processorOf (*holder);

    // All dry: what reaches the processor's input comes out, so the output shows whether the
    // input was summed before the effect.
    processor.volume->setDryWet (0.0f);
    holder->setInputMuted (false);

    FakeAudioDevice device ("Fake", "Fake", {});
    device.open (3, 3, 44100.0, 512);
    holder->audioDeviceAboutToStart (&device);
    StereoBlocks blocks;

    const struct { const char* name; bool mono, muted; int inputs; float left, right; } cases[] = {
        { "stereo passes both channels as they are", false, false, 2, 0.8f, 0.2f },
        { "mono gives both channels their mean",     true,  false, 2, 0.5f, 0.5f },
        { "a muted input stays silent",              true,  true,  2, 0.0f, 0.0f },
        { "one input channel has nothing to sum",    true,  false, 1, 0.8f, 0.8f },
        { "stereo again",                            false, false, 2, 0.8f, 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.manager.state.setInputMono (c.mono);
        holder->setInputMuted (c.muted);
        EXPECT_EQ (holder->isInputSummedToMono(), c.mono);

        const auto [left, right] = blocks.play (*holder, 8, 0.8f, 0.2f, c.inputs);
        EXPECT_FLOAT_EQ (left, c.left);
        EXPECT_FLOAT_EQ (right, c.right);
    }

    // Summing costs the audio thread no allocation.
    processor.manager.state.setInputMono (true);

    if (ScopedAllocationCounter::isAvailable())
    {
        const ScopedAllocationCounter counter;
        blocks.play (*holder, 32, 0.8f, 0.2f);
        EXPECT_EQ (counter.getCount(), 0u);
    }

    holder->audioDeviceStopped();
}

TEST (StandaloneHolder, MuteFlagAndStateComeBackAfterARestart)
{
    SettingsFile file;

    {
        auto settings = file.open();
        auto holder = makeHolder (settings.get());
        EXPECT_TRUE (holder->isInputMuted()) << "a first start must be muted";

        processorOf (*holder).valueTreeState.getParameter ("shuffleAtt")->setValueNotifyingHost (0.75f);
        holder->setInputMuted (false);
        holder->savePluginState();
        holder = nullptr;
        settings->saveIfNeeded();

        EXPECT_TRUE (settings->getValue (juce::KWStandalonePluginHolder::stateKey).isNotEmpty());
        EXPECT_FALSE (settings->containsKey ("filterState"));
    }

    auto settings = file.open();
    auto holder = makeHolder (settings.get());
    EXPECT_FALSE (holder->isInputMuted());
    EXPECT_FALSE ((bool) holder->shouldMuteInput.getValue());
    EXPECT_NEAR (shuffleOf (*holder), 0.75f, 0.01f);
}

TEST (StandaloneHolder, DamagedOrForeignSettingsFallBackToTheDefaults)
{
    const struct { const char* key; const char* value; } cases[] = {
        { "gateState", "not a memory block" },
        { "gateState", "12.!!!" },
        { "gateState", "0." },
        { "gateState", "8.A12345678901" },             // decodes, but is no state chunk
        { "audioSetup", "<FOREIGN thing=\"1\"/>" },
        { "audioSetup", "<DEVICESETUP deviceType=\"no such type\" audioOutputDeviceName=\"gone\"/>" },
        { "audioSetup", "<<<<" },
        { "shouldMuteInput", "maybe" },
        { "shouldMuteInput", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.value);
        SettingsFile file;
        file.write (c.key, c.value);

        auto settings = file.open();
        auto holder = makeHolder (settings.get());
        EXPECT_TRUE (holder->isInputMuted());
        EXPECT_FLOAT_EQ (shuffleOf (*holder), 0.0f);
    }
}

// The settings keep a device type without devices when it had none as the program quit: JACK
// chosen while its server was not running. The next start opens that type's default devices,
// with everything else the setup stores; one that names its devices opens those.
TEST (StandaloneHolder, AStoredDeviceTypeWithoutDevicesOpensItsDefaultDevices)
{
    const struct { const char* what; const char* setup; const char* device; double rate; int bufferSize, inputs; } cases[] = {
        { "the type alone, as the program stores it",
          R"(<DEVICESETUP deviceType="Fake card" audioOutputDeviceName="" audioInputDeviceName=""/>)",
          "Card A", 0.0, 0, 2 },
        { "the type with a rate, a buffer size and one input channel",
          R"(<DEVICESETUP deviceType="Fake card" audioOutputDeviceName="" audioInputDeviceName="")"
          R"( audioDeviceRate="48000" audioDeviceBufferSize="256" audioDeviceInChans="1"/>)",
          "Card A", 48000.0, 256, 1 },
        { "devices named", R"(<DEVICESETUP deviceType="Fake card" audioOutputDeviceName="Card B" audioInputDeviceName="Card B"/>)",
          "Card B", 0.0, 0, 2 },
        { "an output named and no input", R"(<DEVICESETUP deviceType="Fake card" audioOutputDeviceName="Card B" audioInputDeviceName=""/>)",
          "Card B", 0.0, 0, 0 },
        { "a type that still has no devices", R"(<DEVICESETUP deviceType="Fake nothing" audioOutputDeviceName="" audioInputDeviceName=""/>)",
          nullptr, 0.0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SettingsFile file;
        auto settings = file.open();
        auto holder = makeHolder (settings.get());
        auto& devices = holder->deviceManager;
        devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake card", juce::StringArray { "Card A", "Card B" }));
        devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake nothing", juce::StringArray {}));

        // The devices opened as a start opens them, from the stored setup.
        settings->setValue ("audioSetup", c.setup);
        holder->reloadAudioDeviceState (true, {}, nullptr);
        auto* device = devices.getCurrentAudioDevice();

        if (c.device == nullptr)
        {
            EXPECT_EQ (device, nullptr);
            continue;
        }

        EXPECT_NE (device, nullptr) << "no device opened";

        if (device == nullptr)
            continue;

        EXPECT_EQ (device->getTypeName(), "Fake card");
        EXPECT_EQ (device->getName(), c.device);
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), c.inputs);

        if (c.rate > 0.0)
        {
            EXPECT_EQ (device->getCurrentSampleRate(), c.rate);
            EXPECT_EQ (device->getCurrentBufferSizeSamples(), c.bufferSize);
        }
    }
}

//==============================================================================
TEST (StandaloneWindow, UnmuteButtonHidesTheBarAndShrinksTheWindow)
{
    SettingsFile file;
    auto settings = file.open();

    {
        juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
        window.setVisible (true);
        auto* content = window.getContentComponent();
        auto* editor = content->getChildComponent (0);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (content->getHeight(), editor->getHeight() + 30);

        auto* unmute = findButton (window, "UNMUTE INPUT");
        ASSERT_NE (unmute, nullptr);
        EXPECT_TRUE (unmute->isShowing());

        unmute->triggerClick();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return content->getHeight() == editor->getHeight(); }));
        EXPECT_FALSE (unmute->isShowing());
        EXPECT_FALSE (window.getPluginHolder()->isInputMuted());
    }

    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    EXPECT_FALSE (findButton (window, "UNMUTE INPUT")->getParentComponent()->isVisible())
        << "an unmuted input came back muted";
}

TEST (StandaloneWindow, StoredPositionIsUsedAsItIsOrCentresTheWindow)
{
    enum Placement { centred, asStored, pulledOnScreen };

    const struct { const char* x; const char* y; Placement placement; int expectedX, expectedY; } cases[] = {
        { nullptr, nullptr, centred, 0, 0 },
        { "-100", "300", centred, 0, 0 },
        { "nonsense", "20", centred, 0, 0 },
        { "40", "60", asStored, 40, 60 },
        // Off every screen: the window is brought wholly into the work area.
        { "-5000", "-4000", pulledOnScreen, 0, 0 },
        { "90000", "70000", pulledOnScreen, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x != nullptr ? c.x : "missing") + ", " + (c.y != nullptr ? c.y : "missing"));
        SettingsFile file;

        if (c.x != nullptr)
        {
            file.write ("windowX", c.x);
            file.write ("windowY", c.y);
        }

        auto settings = file.open();
        int x = 0, y = 0;

        {
            juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);

            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

            if (c.placement == centred)
            {
                EXPECT_LE (std::abs (window.getBounds().getCentreX() - screen.getCentreX()), 1);
            }
            else if (c.placement == asStored)
            {
                EXPECT_EQ (window.getPosition(), juce::Point<int> (c.expectedX, c.expectedY));
            }

            EXPECT_TRUE (screen.contains (window.getBounds())) << window.getBounds().toString();

            x = window.getX();
            y = window.getY();
        }

        EXPECT_EQ (settings->getIntValue ("windowX"), x);
        EXPECT_EQ (settings->getIntValue ("windowY"), y);
    }
}

namespace
{
/** The editor in the window's content. */
juce::AudioProcessorEditor& editorIn (juce::KWStandaloneFilterWindow& window)
{
    return *dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent()->getChildComponent (0));
}

juce::Rectangle<int> workAreaOf (juce::Component& window)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getBounds())->userArea;
}

/** Drags the editor's corner by the given distance with the mouse, as the window hands the
    events on. */
void dragCorner (juce::KWStandaloneFilterWindow& window, juce::Point<int> by)
{
    auto& editor = editorIn (window);
    juce::Component* corner = nullptr;

    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;

    ASSERT_NE (corner, nullptr);
    auto& peer = *window.getPeer();
    const auto start = window.getLocalPoint (corner, corner->getLocalBounds().getCentre()).toFloat();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto left = juce::ModifierKeys::leftButtonModifier;
    auto time = juce::Time::currentTimeMillis();

    peer.handleMouseEvent (source, start, {}, juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    peer.handleMouseEvent (source, start, left, juce::MouseInputSource::defaultPressure, 0.0f, ++time);

    for (int step = 1; step <= 10; ++step)
        peer.handleMouseEvent (source, start + (by * step / 10).toFloat(), left, juce::MouseInputSource::defaultPressure, 0.0f, ++time);

    peer.handleMouseEvent (source, start + by.toFloat(), {}, juce::MouseInputSource::defaultPressure, 0.0f, ++time);
}
} // namespace

TEST (StandaloneWindow, KeepsWithinTheWorkAreaOfItsDisplay)
{
    SettingsFile file;
    auto settings = file.open();

    // A state that stores an editor larger than the screen, and a position near its corner:
    // settings brought from a larger display, say.
    {
        auto holder = makeHolder (settings.get());
        auto size = processorOf (*holder).valueTreeState.state.getOrCreateChildWithName ("windowsSize", nullptr);
        size.setProperty ("windowsWidth", 3000, nullptr);
        size.setProperty ("windowsHeight", 2250, nullptr);
        holder->savePluginState();
    }

    settings->setValue ("windowX", 1100);
    settings->setValue ("windowY", 900);

    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.setVisible (true);
    auto& editor = editorIn (window);
    const auto area = workAreaOf (window);

    const auto within = [&]
    {
        return ::testing::AssertionResult (area.contains (window.getBounds()))
               << "the window " << window.getBounds().toString() << " leaves the work area " << area.toString();
    };

    EXPECT_TRUE (within()) << "restored";
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 4.0 / 3.0, 0.01);

    // The corner dragged far beyond the screen's corner stops at the area's edge.
    editor.setSize (640, 480);
    window.setTopLeftPosition (area.getPosition() + juce::Point<int> (100, 80));
    dragCorner (window, { 3000, 3000 });
    EXPECT_TRUE (within()) << "dragged";
    EXPECT_TRUE (area.getBottom() - window.getBottom() <= 2 || area.getRight() - window.getRight() <= 2)
        << "the corner stopped short of the edge: " << window.getBounds().toString();

    // Growing back from the collapsed size next to the area's corner moves the window in.
    editor.setSize (820, 615);
    window.setTopLeftPosition (area.getBottomRight() - juce::Point<int> (window.getWidth(), window.getHeight()));
    processorOf (*window.getPluginHolder()).manager.setCollapseState();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getWidth() == 1024; }));
    EXPECT_TRUE (within()) << "expanded";
}

namespace
{
/** Asks the X server for another size of the window, as `xdotool windowsize` does and as a
    window manager does (when the window goes to a smaller monitor, say), past the toolkit. */
struct ServerRequests
{
    explicit ServerRequests (juce::KWStandaloneFilterWindow& w)
        : window (w), handle ((::Window) w.getPeer()->getNativeHandle())
    {
    }

    /** Whether the window is on screen: a request before that is overtaken by the toolkit's
        own placing. */
    bool mapped() const
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes {};
        return x.xGetWindowAttributes (display, handle, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /** The window where the server has it, and every answer of the server handled: an answer
        handled late would take the window back to where it stood before. Asking for the
        window's place first brings in every answer to what the toolkit asked of the server
        until then. */
    bool settled() const
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::XWindowSystem::getInstance()->getWindowBounds (handle, 0) == window.getBounds()
            && x.xEventsQueued (display, QueuedAlready) == 0;
    }

    /** Asks for the size, in place or moved to the given position. */
    void resize (juce::Point<int> size, std::optional<juce::Point<int>> position = {}) const
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;

        if (position.has_value())
            x.xMoveResizeWindow (display, handle, position->x, position->y, (unsigned int) size.x, (unsigned int) size.y);
        else
            x.xResizeWindow (display, handle, (unsigned int) size.x, (unsigned int) size.y);

        x.xSync (display, False);
    }

    juce::KWStandaloneFilterWindow& window;
    juce::X11Symbols& x = *juce::X11Symbols::getInstance();
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    const ::Window handle;
};
} // namespace

TEST (StandaloneWindow, ARequestLargerThanTheScreenGivesTheLargestSizeThatFits)
{
    SettingsFile file;
    auto settings = file.open();
    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.setVisible (true);
    auto& editor = editorIn (window);
    const auto area = workAreaOf (window);
    const ServerRequests server (window);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.mapped(); }));

    // The title bar, the mute bar and the borders; the editor of the editor's shape that fills
    // what they leave of the work area.
    const auto around = juce::Point<int> (window.getWidth() - editor.getWidth(), window.getHeight() - editor.getHeight());
    const auto room = juce::Point<int> (area.getWidth(), area.getHeight()) - around;
    const auto widest = juce::jmin (room.x, room.y * 4 / 3);

    // Larger than the whole screen, in place or moved to the screen's corner.
    const struct { const char* what; bool moves; } requests[] = { { "resized", false }, { "moved and resized", true } };

    for (const auto& request : requests)
    {
        SCOPED_TRACE (request.what);
        editor.setSize (820, 615);
        window.setTopLeftPosition (area.getPosition() + juce::Point<int> (100, 80));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.settled(); }));

        server.resize ({ 3000, 2000 }, request.moves ? std::optional<juce::Point<int>> (area.getPosition()) : std::nullopt);

        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.settled(); }));
        EXPECT_TRUE (area.contains (window.getBounds())) << window.getBounds().toString();
        EXPECT_LE (std::abs (editor.getWidth() - widest), 2)
            << "the editor is " << editor.getWidth() << " x " << editor.getHeight() << " where one " << widest << " wide fits";
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 4.0 / 3.0, 0.01);
    }
}

TEST (StandaloneWindow, ARequestSmallerThanTheEditorGivesItsSmallestSize)
{
    SettingsFile file;
    auto settings = file.open();
    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.setVisible (true);
    auto& editor = editorIn (window);
    const auto area = workAreaOf (window);
    const ServerRequests server (window);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.mapped(); }));

    // The title bar, the mute bar and the borders.
    const auto around = juce::Point<int> (window.getWidth() - editor.getWidth(), window.getHeight() - editor.getHeight());

    /** Every size the editor takes. */
    struct Sizes : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                seen.add (c.getLocalBounds());
        }

        juce::Array<juce::Rectangle<int>> seen;
    } sizes;

    editor.addComponentListener (&sizes);

    // A window no larger than a thumbnail, one a little smaller than the smallest, one too low
    // and one too narrow for it, in place or moved to the screen's corner.
    const struct { juce::Point<int> size; bool moves; } requests[] = {
        { { 50, 50 }, false }, { { 200, 150 }, false }, { { 200, 150 }, true },
        { { 900, 120 }, false }, { { 120, 700 }, false },
    };

    for (const auto& request : requests)
    {
        SCOPED_TRACE (request.size.toString() + (request.moves ? ", moved" : ""));
        editor.setSize (820, 615);
        window.setTopLeftPosition (area.getPosition() + juce::Point<int> (100, 80));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.settled(); }));
        sizes.seen.clear();

        server.resize (request.size, request.moves ? std::optional<juce::Point<int>> (area.getPosition()) : std::nullopt);

        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.settled(); }));
        EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (256, 192)) << editor.getLocalBounds().toString();
        EXPECT_EQ (window.getWidth(), 256 + around.x) << "the window does not show the whole editor";
        EXPECT_EQ (window.getHeight(), 192 + around.y) << "the window does not show the whole editor";
        EXPECT_TRUE (area.contains (window.getBounds())) << window.getBounds().toString();

        for (const auto& seen : sizes.seen)
            EXPECT_TRUE (seen.getWidth() >= 256 && seen.getHeight() >= 192) << "the editor was " << seen.toString();
    }

    editor.removeComponentListener (&sizes);
}

TEST (StandaloneWindow, PaintsWhatTheServerExposedWhileTheToolkitWaitedForAnAnswer)
{
    SettingsFile file;
    auto settings = file.open();
    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.setVisible (true);

    // Over the editor: notes where the content is painted.
    struct Probe : juce::Component
    {
        Probe() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override { painted.add (g.getClipBounds()); }
        juce::RectangleList<int> painted;
    } probe;

    auto* content = window.getContentComponent();
    content->addAndMakeVisible (probe);
    probe.setBounds (content->getLocalBounds());

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();
    auto& x = *juce::X11Symbols::getInstance();
    const auto windowHandle = (::Window) window.getPeer()->getNativeHandle();

    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        return ! probe.painted.isEmpty() && windowSystem->getNumPaintsPendingForWindow (windowHandle) == 0;
    }));

    // The server exposes a square in the middle of the window while the toolkit waits for an
    // answer: the exposure is read with the answer and waits in the queue, with nothing more to
    // come from the server.
    const auto square = juce::Rectangle<int> (10, 10).withCentre (window.getLocalArea (&probe, probe.getLocalBounds()).getCentre());
    probe.painted.clear();

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XEvent expose {};
        expose.xexpose.type = Expose;
        expose.xexpose.display = display;
        expose.xexpose.window = windowHandle;
        expose.xexpose.x = square.getX();
        expose.xexpose.y = square.getY();
        expose.xexpose.width = square.getWidth();
        expose.xexpose.height = square.getHeight();
        x.xSendEvent (display, windowHandle, False, ExposureMask, &expose);
        x.xSync (display, False);
    }

    EXPECT_TRUE (runMessageLoopUntil ([&] { return probe.painted.containsRectangle (probe.getLocalArea (&window, square)); }, 3000))
        << "the exposed square was not painted";
    content->removeChildComponent (&probe);
}

TEST (StandaloneWindow, ClosingWhileTheDeviceRunsStopsPlayingFirst)
{
    SettingsFile file;
    auto settings = file.open();
    auto window = std::make_unique<juce::KWStandaloneFilterWindow> ("Morvane", juce::Colours::black, settings.get(), false);

    FakeAudioDevice::Options running;
    running.runsThread = true;
    auto& manager = window->getPluginHolder()->deviceManager;
    manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake", juce::StringArray { "Fake card" }, running));
    manager.setCurrentAudioDeviceType ("Fake", true);

    auto* device = dynamic_cast<FakeAudioDevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return device->blocksPlayed > 20; }));

    window = nullptr;   // the device thread keeps calling until the holder is gone

    auto saved = settings->getXmlValue ("audioSetup");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "Fake");
    EXPECT_TRUE (settings->containsKey ("shouldMuteInput"));
}

//==============================================================================
namespace
{
struct DeviceSelectorRig
{
    explicit DeviceSelectorRig (std::vector<std::unique_ptr<FakeAudioDeviceType>> types)
    {
        for (auto& type : types)
            manager.addAudioDeviceType (std::move (type));

        manager.initialise (2, 2, nullptr, true);
        selector = std::make_unique<juce::KWAudioDeviceComponent> (manager, 1, 2, 1, 2, true, true, false, false);
        selector->setBounds (0, 0, 600, 800);
    }

    juce::KWAudioDeviceSettingsPanel& panel()
    {
        return *dynamic_cast<juce::KWAudioDeviceSettingsPanel*> (selector->audioDeviceSettingsComp.get());
    }

    juce::AudioDeviceManager manager;
    std::unique_ptr<juce::KWAudioDeviceComponent> selector;
};

std::vector<std::unique_ptr<FakeAudioDeviceType>> fakeTypes (int count, FakeAudioDevice::Options options = {},
                                                             juce::StringArray cards = { "Card A", "Card B" })
{
    std::vector<std::unique_ptr<FakeAudioDeviceType>> types;

    for (int i = 0; i < count; ++i)
        types.push_back (std::make_unique<FakeAudioDeviceType> ("Fake " + juce::String (i + 1), cards, options));

    return types;
}
} // namespace

TEST (DeviceSelector, TypeBoxOnlyWithMoreThanOneType)
{
    DeviceSelectorRig one (fakeTypes (1));
    EXPECT_EQ (one.selector->deviceTypeDropDown, nullptr);
    ASSERT_NE (one.selector->audioDeviceSettingsComp, nullptr);
    EXPECT_EQ (one.panel().outputDeviceDropDown->getText(), "Card A");

    DeviceSelectorRig two (fakeTypes (2));
    ASSERT_NE (two.selector->deviceTypeDropDown, nullptr);
    EXPECT_EQ (two.selector->deviceTypeDropDown->getNumItems(), 2);
    EXPECT_EQ (two.selector->deviceTypeDropDown->getText(), "Fake 1");

    // No sound card at all: the first type is offered, with no device chosen.
    DeviceSelectorRig none (fakeTypes (2, {}, {}));
    EXPECT_EQ (none.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (none.selector->deviceTypeDropDown->getText(), "Fake 1");
    ASSERT_NE (none.selector->audioDeviceSettingsComp, nullptr);
    EXPECT_EQ (none.panel().outputDeviceDropDown->getText(), "<< none >>");
    EXPECT_EQ (none.panel().outputChanList, nullptr);
}

TEST (DeviceSelector, ShowsChannelsRatesAndBufferSizes)
{
    DeviceSelectorRig rig (fakeTypes (1));
    auto& panel = rig.panel();

    ASSERT_NE (panel.outputChanList, nullptr);
    ASSERT_NE (panel.inputChanList, nullptr);
    EXPECT_EQ (panel.sampleRateDropDown->getText(), "44100 Hz");
    EXPECT_EQ (panel.bufferSizeDropDown->getText(), "512 samples (11.6 ms)");
    EXPECT_GT (rig.selector->getHeight(), 0);

    // Choosing another rate reopens the device at it.
    panel.sampleRateDropDown->setSelectedId (48000, juce::sendNotificationSync);
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
}

TEST (DeviceSelector, CurrentRateMissingFromTheListLeavesTheRateBoxEmpty)
{
    FakeAudioDevice::Options options;
    options.rates = { 48000.0, 96000.0 };
    options.openRate = 22050.0;
    DeviceSelectorRig rig (fakeTypes (1, options));

    auto& rates = *rig.panel().sampleRateDropDown;
    EXPECT_EQ (rates.getNumItems(), 2);
    EXPECT_EQ (rates.getSelectedId(), 0);
    EXPECT_TRUE (rates.getText().isEmpty());
}

TEST (DeviceSelector, DeviceThatFailsToOpenShowsTheAlert)
{
    auto types = fakeTypes (1);
    types[0]->failingDevice = "Card B";
    DeviceSelectorRig rig (std::move (types));

    rig.panel().outputDeviceDropDown->setSelectedId (2, juce::sendNotificationSync);

    std::function<bool()> alertShown = [&]
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        auto* alert = dynamic_cast<juce::AlertWindow*> (modal);
        return alert != nullptr && alert->getName() == "Error when trying to open audio device!"
               && alert->getDescription().contains ("The fake device is busy");
    };

    EXPECT_TRUE (runMessageLoopUntil (alertShown));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

TEST (DeviceSelector, PaintsOnlyTheBoxesBehindItsListsInTheBoxColour)
{
    DeviceSelectorRig rig (fakeTypes (1));
    KWSettingsPanelLAF look;
    rig.selector->setLookAndFeel (&look);

    // A red ground stands for the overlay's gradient behind the page.
    struct Ground : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    } ground;

    ground.setSize (rig.selector->getWidth(), rig.selector->getHeight());
    ground.addAndMakeVisible (*rig.selector);
    const auto image = ground.createComponentSnapshot (ground.getLocalBounds());

    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), juce::Colours::red.getARGB()) << "the selector covers its ground";

    auto& panel = rig.panel();
    const std::pair<const char*, juce::Component*> lists[] = { { "MIDI inputs", rig.selector->midiInputsList.get() },
                                                               { "output channels", panel.outputChanList.get() },
                                                               { "input channels", panel.inputChanList.get() } };

    for (const auto& [name, list] : lists)
    {
        SCOPED_TRACE (name);
        ASSERT_NE (list, nullptr);

        // Right of the rows' text, in the lower half, clear of the corners.
        const auto area = ground.getLocalArea (list, list->getLocalBounds());
        const auto inside = juce::Point<int> (area.getX() + area.getWidth() * 3 / 4, area.getBottom() - area.getHeight() / 4);
        EXPECT_EQ (image.getPixelAt (inside.x, inside.y).getARGB(), 0xff1b1c1fu);
    }

    ground.removeChildComponent (rig.selector.get());
    rig.selector->setLookAndFeel (nullptr);
}

TEST (DeviceSelector, MidiInputListShowsTheInputsOrSaysThereAreNone)
{
    DeviceSelectorRig rig (fakeTypes (1));
    auto& list = *rig.selector->midiInputsList;
    const auto inputs = juce::MidiInput::getAvailableDevices();

    EXPECT_EQ (list.getModel()->getNumRows(), inputs.size());
    EXPECT_TRUE (rig.selector->midiInputsLabel->isVisible());
    EXPECT_EQ (rig.selector->midiInputsLabel->getText(), "MIDI inputs:");

    if (inputs.isEmpty())
    {
        // The "(No MIDI inputs available)" text is drawn in the list's upper half only.
        const auto image = list.createComponentSnapshot (list.getLocalBounds());
        auto inkIn = [&] (int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
                for (int x = 2; x < image.getWidth() - 2; ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                        return true;

            return false;
        };

        EXPECT_TRUE (inkIn (1, list.getHeight() / 2));
        EXPECT_FALSE (inkIn (list.getHeight() / 2 + 1, list.getHeight() - 1));
    }
}

TEST (DeviceSelector, LooksTheSameWhateverTheDeviceTypeShows)
{
    // A sound card, and a type without devices (ALSA on a machine without one): no channels,
    // rates or buffer sizes for the second.
    std::vector<std::unique_ptr<FakeAudioDeviceType>> types;
    types.push_back (std::make_unique<FakeAudioDeviceType> ("Fake card", juce::StringArray { "Card A" }));
    types.push_back (std::make_unique<FakeAudioDeviceType> ("Fake nothing", juce::StringArray {}));
    DeviceSelectorRig rig (std::move (types));
    KWSettingsPanelLAF look;
    auto& selector = *rig.selector;
    selector.setLookAndFeel (&look);

    struct Look
    {
        float inputsText, outputText;
        int gapAboveMidiInputs;
    };

    const auto lookOfThePage = [&]
    {
        // As the settings page sizes it: a width, an item height, then the height it settles at.
        selector.setItemHeight (24);
        selector.setBounds (0, 0, 420, 397);

        const auto& inputsLabel = *selector.midiInputsLabel;
        const auto& outputLabel = *selector.midiOutputLabel;
        const auto& list = *selector.midiInputsList;
        const auto& box = *selector.midiOutputsList;

        for (const auto& [label, control] : { std::pair<const juce::Label*, const juce::Component*> { &inputsLabel, &list },
                                              std::pair<const juce::Label*, const juce::Component*> { &outputLabel, &box } })
        {
            SCOPED_TRACE (label->getText());
            EXPECT_NEAR (label->getBounds().getCentreY(), control->getBounds().getCentreY(), 1) << "not beside its control";
            EXPECT_LE (label->getRight(), control->getX()) << "reaches over its control";
        }

        int lastRow = 0;

        for (auto* c : rig.panel().getChildren())
            if (c->isVisible() && dynamic_cast<juce::Label*> (c) == nullptr)
                lastRow = juce::jmax (lastRow, c->getBottom());

        return Look { look.getLabelFont (const_cast<juce::Label&> (inputsLabel)).getHeight(),
                      look.getLabelFont (const_cast<juce::Label&> (outputLabel)).getHeight(),
                      list.getY() - rig.panel().getY() - lastRow };
    };

    const auto withDevice = lookOfThePage();
    EXPECT_FLOAT_EQ (withDevice.inputsText, withDevice.outputText);

    selector.deviceTypeDropDown->setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (rig.panel().outputDeviceDropDown->getText(), "<< none >>");
    const auto withoutDevice = lookOfThePage();

    EXPECT_FLOAT_EQ (withoutDevice.inputsText, withDevice.inputsText) << "\"MIDI inputs:\" changed its size";
    EXPECT_FLOAT_EQ (withoutDevice.outputText, withDevice.outputText) << "\"MIDI Output:\" changed its size";
    EXPECT_EQ (withoutDevice.gapAboveMidiInputs, withDevice.gapAboveMidiInputs) << "the gap under the last row changed";

    selector.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (StandaloneSettingsPage, FindsTheHolderThroughTheMainWindowOrDoesWithoutIt)
{
    WrapperTypeStandalone standalone;
    SettingsFile file;
    auto settings = file.open();

    {
        KWProcessor processor;
        KWStandaloneSettingsPanel page (processor.manager);
        EXPECT_EQ (page.pluginHolder, nullptr);
        EXPECT_EQ (page.deviceComponent, nullptr);
        page.setBounds (0, 0, 500, 1200);
    }

    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.addToDesktop();
    auto& processor = processorOf (*window.getPluginHolder());

    KWStandaloneSettingsPanel page (processor.manager);
    EXPECT_EQ (page.pluginHolder, window.getPluginHolder());
    ASSERT_NE (page.deviceComponent, nullptr);
    EXPECT_EQ (&page.deviceComponent->deviceManager, &window.getPluginHolder()->deviceManager);

    page.setBounds (0, 0, 500, 1200);
    EXPECT_EQ (page.deviceComponent->getY(), page.inputMonoButton->getHeight());
    EXPECT_EQ (page.ccMappingList->getY(), page.deviceComponent->getBottom());

    page.inputMonoButton->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.volume->inputMono.load(); }));
}

namespace
{
/** Chooses the item of a box by its text, as a user's click in its menu does. */
void choose (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);

    ASSERT_EQ (box.getText(), text);
}
} // namespace

TEST (StandaloneSettingsPage, ControllerListFollowsTheDeviceSelectorsHeight)
{
    WrapperTypeStandalone standalone;
    SettingsFile file;
    auto settings = file.open();
    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.addToDesktop();

    auto& devices = window.getPluginHolder()->deviceManager;
    devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake card", juce::StringArray { "Card A" }));
    devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake nothing", juce::StringArray {}));
    devices.setCurrentAudioDeviceType ("Fake card", true);

    KWStandaloneSettingsPanel page (processorOf (*window.getPluginHolder()).manager);
    page.setBounds (0, 0, 500, 1800);
    ASSERT_NE (page.deviceComponent, nullptr);
    auto& selector = *page.deviceComponent;

    auto listFollows = [&]
    {
        return page.ccMappingList->getY() == selector.getBottom()
            && page.ccMappingList->getBottom() == page.getHeight();
    };

    ASSERT_TRUE (listFollows());
    const auto withDevice = selector.getHeight();

    // Another device type, without a device: no channels, rates or buffer sizes to show.
    choose (*selector.deviceTypeDropDown, "Fake nothing");
    EXPECT_LT (selector.getHeight(), withDevice);
    EXPECT_TRUE (listFollows()) << "a gap was left above the list";

    choose (*selector.deviceTypeDropDown, "Fake card");
    EXPECT_EQ (selector.getHeight(), withDevice);
    EXPECT_TRUE (listFollows()) << "the list lies over the selector";

    // The device going away and coming back, seen by the selector's own refresh, changes the
    // height too.
    devices.closeAudioDevice();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return selector.getHeight() < withDevice && listFollows(); }));

    devices.restartLastAudioDevice();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return selector.getHeight() == withDevice && listFollows(); }));
}

namespace
{
/** The labels of a component and its children that show a text. */
juce::Array<juce::Label*> labelsIn (juce::Component& root)
{
    juce::Array<juce::Label*> labels;

    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->isVisible() && label->getText().isNotEmpty())
                labels.add (label);

        labels.addArray (labelsIn (*child));
    }

    return labels;
}

/** Whether the label draws every character of its text (spaces draw nothing). */
::testing::AssertionResult readsInFull (juce::Label& label)
{
    const auto glyphs = textfit::recordGlyphs (label);
    juce::String drawn;

    for (int text = glyphs.empty() ? 0 : glyphs.front().text; ! glyphs.empty() && text <= glyphs.back().text; ++text)
        drawn << textfit::textOf (glyphs, text);

    const auto expected = label.getText().removeCharacters (" ");

    if (drawn == expected)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "\"" << label.getText() << "\" shows as \"" << drawn << "\" in "
                                         << label.getBounds().toString();
}
} // namespace

// A layout made at the smallest size must not stay behind when the window grows again. At the
// smallest size itself the texts are two or three pixels high, and the two channel labels, whose
// fixed side borders take a third of their width there, are cut short.
TEST (StandaloneSettingsPage, LabelsReadInFullOnceTheWindowGrowsFromItsSmallestSize)
{
    RunsAsApplication application;
    WrapperTypeStandalone standalone;
    SettingsFile file;
    auto settings = file.open();
    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    window.setVisible (true);

    auto& editor = editorIn (window);
    const auto overlays = editor.getChildren();
    const auto overlay = std::find_if (overlays.begin(), overlays.end(), [] (auto* c) { return dynamic_cast<KWSettingsPanel*> (c) != nullptr; });
    ASSERT_NE (overlay, overlays.end());
    auto* page = dynamic_cast<KWSettingsPanel*> (*overlay)->standalonePage.get();
    ASSERT_NE (page, nullptr);
    ASSERT_NE (page->deviceComponent, nullptr);

    // A sound card, so that the page shows its devices, channels, rate and buffer size too.
    auto& devices = window.getPluginHolder()->deviceManager;
    devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake card", juce::StringArray { "Card A" }));
    devices.setCurrentAudioDeviceType ("Fake card", true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page->deviceComponent->deviceTypeDropDown->getText() == "Fake card"; }));

    auto& manager = processorOf (*window.getPluginHolder()).manager;
    const struct { juce::Point<int> size; bool read; } steps[] = {
        { { 1024, 768 }, true }, { { 256, 192 }, false }, { { 1024, 768 }, true }, { { 256, 192 }, false }, { { 820, 615 }, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.size.toString());
        editor.setSize (step.size.x, step.size.y);
        manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);

        if (step.read)
        {
            const auto labels = labelsIn (*page);
            EXPECT_GE (labels.size(), 15);

            for (auto* label : labels)
                EXPECT_TRUE (readsInFull (*label));
        }

        manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    }
}

TEST (StandaloneSettingsPage, InputSwitchOutlivesUndoAndARestart)
{
    WrapperTypeStandalone standalone;
    SettingsFile file;
    auto settings = file.open();

    {
        auto holder = makeHolder (settings.get());
        auto& processor = processorOf (*holder);
        auto& state = processor.manager.state;
        KWStandaloneSettingsPanel page (processor.manager);

        // A change of a host parameter for undo to step back over.
        state.beginNewTransaction();
        auto shuffle = processor.valueTreeState.getParameterAsValue ("shuffleAtt");
        shuffle = 0.5;
        ASSERT_TRUE (processor.undoManager.canUndo());

        page.inputMonoButton->triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return holder->isInputSummedToMono(); }));

        state.undo();
        EXPECT_TRUE (holder->isInputSummedToMono()) << "undo switched the input back to stereo";
        state.redo();
        EXPECT_TRUE (holder->isInputSummedToMono()) << "redo switched the input back to stereo";

        holder->savePluginState();
    }

    auto holder = makeHolder (settings.get());
    EXPECT_TRUE (processorOf (*holder).volume->inputMono.load());
    EXPECT_TRUE (holder->isInputSummedToMono()) << "the restored setting does not reach the audio path";
}

TEST (SettingsOverlay, PluginsShowTheControllerListAndTheProgramItsScrollingPage)
{
    {
        KWProcessor processor;
        KWSettingsPanel overlay (processor.manager);
        overlay.setBounds (0, 0, 600, 700);

        EXPECT_EQ (overlay.standalonePage, nullptr);
        EXPECT_EQ (overlay.settingsViewport, nullptr);
        ASSERT_NE (overlay.ccMappingList, nullptr);
        EXPECT_EQ (overlay.ccMappingList->getBounds(), juce::Rectangle<int> (30, 31 + 35 + 14, 540, 700 - 66 - 14 - 14));
        EXPECT_EQ (overlay.titleLabel->getText(), "SETTINGS");

        processor.manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
        overlay.closeButton->triggerClick();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.manager.currentExtraPanel.load() == KWExtraPanel::noPanel; }));
    }

    RunsAsApplication application;
    WrapperTypeStandalone standalone;
    SettingsFile file;
    auto settings = file.open();
    juce::KWStandaloneFilterWindow window ("Morvane", juce::Colours::black, settings.get(), false);
    auto& processor = processorOf (*window.getPluginHolder());

    KWSettingsPanel overlay (processor.manager);
    overlay.setBounds (0, 0, 600, 700);
    EXPECT_EQ (overlay.ccMappingList, nullptr);
    ASSERT_NE (overlay.standalonePage, nullptr);
    ASSERT_NE (overlay.standalonePage->deviceComponent, nullptr);
    EXPECT_EQ (overlay.settingsViewport->getViewedComponent(), overlay.standalonePage.get());
    EXPECT_EQ (overlay.standalonePage->getHeight(), 1260) << "the page is 1.8 times the overlay's height";
    EXPECT_GT (overlay.standalonePage->getHeight(), overlay.settingsViewport->getHeight());

    // The switch shows the model only when the editor opens the overlay.
    processor.volume->setInputMono (true);
    EXPECT_FALSE (overlay.standalonePage->inputMonoButton->getToggleState());
    overlay.refreshInputMono();
    EXPECT_TRUE (overlay.standalonePage->inputMonoButton->getToggleState());
}

// Last, with the next: it leaves the message manager with its stop message sent.
TEST (StandaloneApplication, QuitRequestDuringAModalDialogDismissesItAndAsksAgain)
{
    SettingsFile file;
    auto settings = file.open();

    KWStandaloneFilterApp app;
    app.mainWindow = std::make_unique<juce::KWStandaloneFilterWindow> ("Morvane", juce::Colours::black, settings.get(), false);

    juce::Component dialog;
    dialog.setSize (200, 100);
    dialog.addToDesktop (0);
    dialog.enterModalState();
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    app.systemRequestedQuit();
    EXPECT_TRUE (settings->getValue (juce::KWStandalonePluginHolder::stateKey).isNotEmpty());
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent()) << "quit with the dialog still open";

    EXPECT_TRUE (runMessageLoopUntil ([] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    app.mainWindow = nullptr;
}

// The program saves its state as it quits, its editor still open. One closed while the editor
// collapses or expands (the window manager's close button, or the system's quit request, within
// the 150 ms), or before the size it ended at has held, opens next at the size it was heading
// for. Each closes right after the press, before the message loop lets the animation take a
// step (or ends it at once): after the first quit request the loop delivers nothing, so these
// need none.
TEST (StandaloneApplication, AProgramClosedDuringACollapseOpensNextAtTheSizeItWasGoingTo)
{
    enum Close { closeButton, quitRequest };

    const struct { const char* what; juce::Point<int> from, to; Close close; bool animationEnded; } cases[] = {
        { "expand, the close button",                       { 820, 615 },  { 1024, 768 }, closeButton, false },
        { "collapse, the close button",                     { 1024, 768 }, { 820, 615 },  closeButton, false },
        { "expand, the quit request",                       { 820, 615 },  { 1024, 768 }, quitRequest, false },
        { "collapse, the quit request",                     { 1024, 768 }, { 820, 615 },  quitRequest, false },
        { "expand ended, its size not held yet, the close button", { 820, 615 }, { 1024, 768 }, closeButton, true },
    };

    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SettingsFile file;

        {
            auto settings = file.open();
            KWStandaloneFilterApp app;
            app.mainWindow = std::make_unique<juce::KWStandaloneFilterWindow> ("Morvane", juce::Colours::black,
                                                                                settings.get(), false);
            app.mainWindow->setVisible (true);
            auto& editor = editorIn (*app.mainWindow);
            editor.setSize (c.from.x, c.from.y);

            processorOf (*app.mainWindow->getPluginHolder()).manager.setCollapseState();
            ASSERT_TRUE (animator.isAnimating (&editor));
            ASSERT_EQ (editor.getWidth(), c.from.x) << "the animation took a step";

            if (c.animationEnded)
            {
                animator.cancelAnimation (&editor, true);
                ASSERT_EQ (editor.getWidth(), c.to.x);
            }

            if (c.close == closeButton)
                app.mainWindow->getPeer()->handleUserClosingWindow();
            else
                app.systemRequestedQuit();

            ASSERT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

            // As the application shuts down.
            app.mainWindow = nullptr;
            settings->saveIfNeeded();
        }

        // The next start restores the stored state into its processor, as here (without opening
        // devices again), and opens the editor on it.
        juce::MemoryBlock stored;
        ASSERT_TRUE (stored.fromBase64Encoding (file.open()->getValue (juce::KWStandalonePluginHolder::stateKey)));
        KWProcessor next;
        next.setStateInformation (stored.getData(), (int) stored.getSize());
        const std::unique_ptr<juce::AudioProcessorEditor> editor (next.createEditor());
        EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (c.to.x, c.to.y)) << editor->getLocalBounds().toString();
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
