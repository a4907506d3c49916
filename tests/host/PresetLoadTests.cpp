// A DAW loads one of its own presets of the plug-in by setting the component's state and then the
// controller's (setComponentState). Ardour 7.3 holds a lock across both that its
// restartComponent takes too: told of the new values from inside the call, it waits for itself
// and never answers again. The host must hear of them once the call has returned, and read them
// itself inside its load meanwhile.

#include "Vst3TestHost.h"

#include <public.sdk/source/common/memorystream.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace Steinberg;

namespace
{
using namespace std::chrono_literals;

/** Generous: a wait this long means the host would never have answered. */
constexpr auto hangDeadline = 10s;

/** The host's lock around a preset load. Not recursive, as Ardour's is: a thread that takes it
    again waits for itself. The wait gives up at the deadline, so that a hang fails the test
    instead of stalling it. */
class HostLock
{
public:
    /** False when the lock did not come before the deadline. */
    bool lock()
    {
        std::unique_lock<std::mutex> hold (mutex);

        if (! released.wait_for (hold, hangDeadline, [this] { return ! held; }))
            return false;

        held = true;
        return true;
    }

    void unlock()
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            held = false;
        }

        released.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

/** The host's component handler as Ardour 7.3 has it: told of new parameter values, it takes the
    lock a preset load holds. Counts what it is told, from whichever thread tells it. */
class LockingComponentHandler final : public Vst::IComponentHandler
{
public:
    explicit LockingComponentHandler (HostLock& lockToTake) : hostLock (lockToTake) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Owned by the test, which outlives every instance.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    // A host records this as the user moving a control.
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) == 0)
            return kResultOk;

        const bool locked = hostLock.lock();

        {
            const std::lock_guard<std::mutex> hold (mutex);
            ++valuesChanged;
            hangs += locked ? 0 : 1;
        }

        told.notify_all();

        if (whenTold != nullptr)
            whenTold();

        if (locked)
            hostLock.unlock();

        return kResultOk;
    }

    int numValuesChanged()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return valuesChanged;
    }

    /** How often restartComponent waited for the lock until the deadline: the host hung. */
    int numHangs()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return hangs;
    }

    /** Waits until the host has been told of new values count times in all. */
    bool waitForValuesChanged (int count)
    {
        std::unique_lock<std::mutex> hold (mutex);
        return told.wait_for (hold, hangDeadline, [&] { return valuesChanged >= count; });
    }

    std::atomic<int> edits { 0 };

    /** What the host does once told of new values, still inside restartComponent and holding
        its lock. */
    std::function<void()> whenTold;

private:
    HostLock& hostLock;
    std::mutex mutex;
    std::condition_variable told;
    int valuesChanged = 0, hangs = 0;
};

/** One instance in a host that loads presets as Ardour 7.3 does. */
struct LockingHost
{
    LockingHost (IPluginFactory& factory, HostApplication& hostApplication)
        : host (hostApplication), instance (std::make_unique<Instance> (factory, host))
    {
        if (! instance->isValid())
            return;

        instance->controller->setComponentHandler (&handler);

        Vst::ParameterInfo info {};
        instance->controller->getParameterInfo (0, info);
        parameter = info.id;
    }

    /** The host terminates the controller and initialises it again, then hands it the same
        component handler. */
    bool initialiseControllerAgain()
    {
        if (! instance->initialiseControllerAgain (host))
            return false;

        instance->controller->setComponentHandler (&handler);
        return true;
    }

    /** The user saves a preset with the first parameter at 0.25, then moves it to 0.75. */
    void savePresetThenEdit()
    {
        instance->controller->setParamNormalized (parameter, 0.25);
        instance->component->getState (&preset);
        instance->controller->setParamNormalized (parameter, 0.75);
    }

    struct Load
    {
        tresult result;
        Vst::ParamValue valueRead;
        int toldDuringLoad;
    };

    /** Both states set while the host holds its lock; the first parameter read before the lock
        is let go, as a host that was answered kResultOk reads the values itself. */
    Load loadPreset()
    {
        const auto toldBefore = handler.numValuesChanged();
        lock.lock();

        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        instance->component->setState (&preset);
        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        const auto result = instance->controller->setComponentState (&preset);
        const Load load { result, instance->controller->getParamNormalized (parameter),
                          handler.numValuesChanged() - toldBefore };

        lock.unlock();
        return load;
    }

    HostApplication& host;
    HostLock lock;
    LockingComponentHandler handler { lock };
    MemoryStream preset;
    std::unique_ptr<Instance> instance;
    Vst::ParamID parameter = 0;
};

void expectLoadedWithoutHanging (LockingHost& host, const LockingHost::Load& load)
{
    EXPECT_EQ (host.handler.numHangs(), 0) << "restartComponent waited for the lock the host's own load held";
    EXPECT_EQ (load.toldDuringLoad, 0);
    EXPECT_EQ (load.result, kResultOk) << "the host reads the values itself only when answered kResultOk";
    EXPECT_DOUBLE_EQ (load.valueRead, 0.25);
}
} // namespace

class PresetLoad : public Vst3Host {};

TEST_F (PresetLoad, HostHoldingItsLockAcrossTheLoadIsToldOfTheValuesOnceAfterIt)
{
    // No editor open: the plug-in's own message thread tells the host.
    LockingHost ardour (*factory, host);
    ASSERT_TRUE (ardour.instance->isValid());
    ardour.savePresetThenEdit();

    const auto toldBefore = ardour.handler.numValuesChanged();
    expectLoadedWithoutHanging (ardour, ardour.loadPreset());
    ASSERT_TRUE (ardour.handler.waitForValuesChanged (toldBefore + 1));
    EXPECT_EQ (ardour.handler.numValuesChanged(), toldBefore + 1);
    EXPECT_EQ (ardour.handler.edits.load(), 0) << "a preset load is no edit of the user's";

    // An instance that goes right after a load, its notice queued or being delivered by the
    // plug-in's own message thread, hears nothing more once it has gone: a second instance's
    // notice, posted later, comes once the first one is dealt with.
    ardour.loadPreset();
    ardour.instance.reset();
    const auto toldAtRemoval = ardour.handler.numValuesChanged();

    LockingHost other (*factory, host);
    ASSERT_TRUE (other.instance->isValid());
    other.savePresetThenEdit();
    other.loadPreset();
    ASSERT_TRUE (other.handler.waitForValuesChanged (1));
    EXPECT_EQ (ardour.handler.numValuesChanged(), toldAtRemoval);
}

// The VST3 life cycle lets a host terminate a controller and initialise it again; each load
// after that reaches the host as before.
TEST_F (PresetLoad, ControllerInitialisedAgainIsToldOfTheValuesOfEveryLoad)
{
    LockingHost ardour (*factory, host);
    ASSERT_TRUE (ardour.instance->isValid());
    ardour.savePresetThenEdit();

    const auto toldBefore = ardour.handler.numValuesChanged();
    ardour.loadPreset();
    ASSERT_TRUE (ardour.handler.waitForValuesChanged (toldBefore + 1));

    ASSERT_TRUE (ardour.initialiseControllerAgain());
    ardour.savePresetThenEdit();
    expectLoadedWithoutHanging (ardour, ardour.loadPreset());
    EXPECT_TRUE (ardour.handler.waitForValuesChanged (toldBefore + 2))
        << "a load after the controller was initialised again never reached the host";
    EXPECT_EQ (ardour.handler.edits.load(), 0) << "a preset load is no edit of the user's";
}

#if JUCE_LINUX || JUCE_BSD

// The host's UI thread runs the plug-in's messages once an editor is attached to its run loop,
// and loads the preset on that same thread: as Ardour's GUI does.
TEST_F (PresetLoad, HostHoldingItsLockAcrossTheLoadIsToldOfTheValuesOnceAfterItWithTheEditorOpenOnScreen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    SharedRunLoop loop;
    LockingHost ardour (*factory, host);
    ASSERT_TRUE (ardour.instance->isValid());
    OpenView view (*ardour.instance, loop, 0);
    ASSERT_TRUE (view.attached);
    ardour.savePresetThenEdit();

    const auto toldBefore = ardour.handler.numValuesChanged();
    expectLoadedWithoutHanging (ardour, ardour.loadPreset());
    ASSERT_TRUE (loop.runUntil ([&] { return ardour.handler.numValuesChanged() > toldBefore; }, 10000));
    EXPECT_EQ (ardour.handler.numValuesChanged(), toldBefore + 1);
    EXPECT_EQ (ardour.handler.edits.load(), 0) << "a preset load is no edit of the user's";
}

// A host may terminate the controller from inside its own restartComponent, holding the lock
// that call takes, on the thread that delivers the notice: the controller must not wait for
// the notice it is delivering.
TEST_F (PresetLoad, ControllerTerminatedFromInsideItsNoticeReturnsOnScreen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    SharedRunLoop loop;
    LockingHost ardour (*factory, host);
    ASSERT_TRUE (ardour.instance->isValid());
    OpenView view (*ardour.instance, loop, 0);
    ASSERT_TRUE (view.attached);
    ardour.savePresetThenEdit();

    bool terminated = false;
    ardour.handler.whenTold = [&] { terminated = ardour.instance->controller->terminate() == kResultOk; };

    ardour.loadPreset();
    EXPECT_TRUE (loop.runUntil ([&] { return terminated; }, 10000));
    EXPECT_EQ (ardour.handler.numValuesChanged(), 1);
}

// With an editor open the host's run loop delivers the notice, and the host may remove the
// instance before it runs that loop again: the notice must then reach nobody, neither the
// controller that has gone nor the host's handler it was released from.
TEST_F (PresetLoad, NoticeTheRunLoopStillHoldsWhenItsInstanceGoesReachesNobodyOnScreen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    SharedRunLoop loop;

    // The other instance's editor stays open, so the run loop stays the plug-in's message
    // thread once the first one's editor has closed.
    LockingHost other (*factory, host);
    ASSERT_TRUE (other.instance->isValid());
    OpenView otherView (*other.instance, loop, 0);
    ASSERT_TRUE (otherView.attached);
    other.savePresetThenEdit();

    LockingHost ardour (*factory, host);
    ASSERT_TRUE (ardour.instance->isValid());
    auto view = std::make_unique<OpenView> (*ardour.instance, loop, 300);
    ASSERT_TRUE (view->attached);
    ardour.savePresetThenEdit();

    const auto toldBefore = ardour.handler.numValuesChanged();
    expectLoadedWithoutHanging (ardour, ardour.loadPreset());
    ASSERT_EQ (ardour.handler.numValuesChanged(), toldBefore) << "the notice waits for the run loop";

    view.reset();
    ardour.instance.reset();

    // Notices arrive in the order they were posted: once the other instance's has come, the
    // run loop has dealt with the first one.
    other.loadPreset();
    ASSERT_TRUE (loop.runUntil ([&] { return other.handler.numValuesChanged() > 0; }, 10000));
    EXPECT_EQ (ardour.handler.numValuesChanged(), toldBefore);
}

#endif
