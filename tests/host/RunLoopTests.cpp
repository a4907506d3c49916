// A DAW on Linux gives every plug-in view the same run loop (Ardour does), and the plug-in's
// editors live on the file descriptors it registers there: its messages, repaints and timers
// all arrive through them. Closing one editor must leave every other open editor served.
//
// The host here speaks the VST3 interfaces itself, as a DAW does, so that the run loop the
// views share is one whose registrations the test can see.

#include "HostedMorvane.h"
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <poll.h>
#include <vector>

#if JUCE_LINUX || JUCE_BSD

using namespace Steinberg;

namespace
{
/** The host's side of a view: its frame, which is also the one run loop every view gets. Only
    the test's thread runs it, as a host's UI thread would. */
class SharedRunLoop final : public IPlugFrame,
                            public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame::iid))
            return hand (static_cast<IPlugFrame*> (this), obj);

        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            return hand (static_cast<Linux::IRunLoop*> (this), obj);

        *obj = nullptr;
        return kNoInterface;
    }

    // Owned by the test, which outlives every view.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* rect) override { return view->onSize (rect); }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                        [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        timers.push_back (handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
        return kResultTrue;
    }

    /** Runs the loop for about ms milliseconds, the host's own windows included; returns how
        many callbacks the plug-in's descriptors got. */
    int run (int ms)
    {
        int served = 0;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
        {
            const auto now = handlers;
            std::vector<pollfd> fds;

            for (const auto& h : now)
                fds.push_back ({ h.fd, POLLIN, 0 });

            if (! fds.empty() && poll (fds.data(), fds.size(), 5) > 0)
            {
                for (size_t i = 0; i < fds.size(); ++i)
                {
                    if ((fds[i].revents & POLLIN) != 0)
                    {
                        now[i].handler->onFDIsSet (now[i].fd);
                        ++served;
                    }
                }
            }

            for (auto* timer : std::vector<Linux::ITimerHandler*> (timers))
                timer->onTimer();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (fds.empty() ? 5 : 1);
        }

        return served;
    }

    size_t numRegistrations() const { return handlers.size(); }

private:
    struct Registration
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    template <typename Interface>
    static tresult hand (Interface* object, void** obj)
    {
        *obj = object;
        return kResultOk;
    }

    std::vector<Registration> handlers;
    std::vector<Linux::ITimerHandler*> timers;
};

/** The host application the plug-in is told of; it creates nothing. */
class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16 host[] = u"run loop test";
        std::copy (std::begin (host), std::end (host), name);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

/** One plug-in instance as a DAW keeps it: processor and controller, connected. */
struct Instance
{
    Instance (IPluginFactory& factory, HostApplication& host)
    {
        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info {};
            factory.getClassInfo (i, &info);

            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }

        if (component == nullptr || component->initialize (&host) != kResultOk)
            return;

        TUID controllerId;
        component->getControllerClassId (controllerId);
        factory.createInstance (controllerId, Vst::IEditController::iid, (void**) &controller);

        if (controller == nullptr || controller->initialize (&host) != kResultOk)
            return;

        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* object : std::initializer_list<FUnknown*> { componentPoint, controllerPoint })
            if (object != nullptr)
                object->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool isValid() const { return component != nullptr && controller != nullptr; }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

/** A host window with a plug-in view embedded in it. */
struct OpenView
{
    OpenView (Instance& instance, SharedRunLoop& loop, int x)
    {
        window.setBounds (x, 0, 1024, 768);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);

        view = instance.controller->createView (Vst::ViewType::kEditor);

        if (view == nullptr)
            return;

        view->setFrame (&loop);
        attached = view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    ~OpenView() { close(); }

    void close()
    {
        if (view == nullptr)
            return;

        if (attached)
            view->removed();

        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    juce::Component window;
    IPlugView* view = nullptr;
    bool attached = false;
};
} // namespace

/** Opens the bundle's library by hand, as a DAW does. */
class SharedRunLoopHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";

        module = std::make_unique<Vst3Module>();
        ASSERT_EQ (module->error, "");
        factory = module->factory;
    }

    std::unique_ptr<Vst3Module> module;
    IPluginFactory* factory = nullptr;
    HostApplication host;
    SharedRunLoop loop;
};

// Cases named *OnScreen need an X display: ctest runs them under Xvfb (Host.OnScreen).
TEST_F (SharedRunLoopHost, ClosingOneEditorLeavesTheOthersServedOnScreen)
{
    // Three instances with their editors open, as a user deletes one track's plug-in among them;
    // the closed one is the first opened, the one whose registration the others share.
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<std::unique_ptr<OpenView>> views;

    for (int i = 0; i < 3; ++i)
    {
        instances.push_back (std::make_unique<Instance> (*factory, host));
        ASSERT_TRUE (instances.back()->isValid());
        views.push_back (std::make_unique<OpenView> (*instances.back(), loop, i * 300));
        ASSERT_TRUE (views.back()->attached);
        loop.run (300);
    }

    ASSERT_GT (loop.numRegistrations(), 0u);
    ASSERT_GT (loop.run (600), 0) << "open editors get their callbacks";

    views[0]->close();
    instances[0].reset();

    EXPECT_GT (loop.numRegistrations(), 0u) << "the open editors lost the run loop";

    // The editors' timers (the play head's poll among them) keep the descriptors busy.
    EXPECT_GT (loop.run (600), 0) << "the open editors are no longer served";

    // The last editor closed leaves nothing registered behind.
    views.clear();
    instances.clear();
    EXPECT_EQ (loop.numRegistrations(), 0u);
}

#endif
