/*
 * Implements the host's side of the VST3 interfaces. An Instance creates the processor from the
 * factory's audio effect class, then the controller that processor names, initialises both with
 * the host and connects them both ways. On Linux one object serves as both the views' frame and
 * the run loop they register descriptors and timers with. Tests drive that loop through serveOnce,
 * which polls the descriptors, fires every timer and briefly runs the JUCE message loop.
 */
#include "Vst3TestHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <poll.h>

using namespace Steinberg;

namespace
{
// Adds no reference; both objects handed out here return 1 from addRef and release, so none is
// needed.
template <typename Interface>
tresult hand (Interface* object, void** obj)
{
    *obj = object;
    return kResultOk;
}
} // namespace

//==============================================================================
tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
        return hand (static_cast<Vst::IHostApplication*> (this), obj);

    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char16 host[] = u"test host";
    std::copy (std::begin (host), std::end (host), name);
    return kResultOk;
}

// Refuses every request and leaves *obj null, so a plug-in asking the host to create an object
// gets kResultFalse.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

//==============================================================================
void Vst3Host::SetUp()
{
    module = std::make_unique<Vst3Module>();
    ASSERT_EQ (module->error, "");
    factory = module->factory;
}

//==============================================================================
Instance::Instance (IPluginFactory& factory, HostApplication& host)
{
    // Only the processor is found by category; the controller is created from the class ID the
    // initialised component reports.
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info {};
        factory.getClassInfo (i, &info);

        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory.createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
    }

    // An early return leaves isValid false and the pair unconnected; the destructor still releases
    // whatever was created.
    if (component == nullptr || component->initialize (&host) != kResultOk)
        return;

    TUID controllerId;
    component->getControllerClassId (controllerId);
    factory.createInstance (controllerId, Vst::IEditController::iid, (void**) &controller);

    if (controller == nullptr || controller->initialize (&host) != kResultOk)
        return;

    component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
    controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
    // Does nothing unless both sides expose a connection point.
    connect();
}

bool Instance::initialiseControllerAgain (HostApplication& host)
{
    // Disconnects before terminating so the old connection is gone; on failure the pair stays
    // disconnected.
    disconnect();

    if (controller->terminate() != kResultOk || controller->initialize (&host) != kResultOk)
        return false;

    connect();
    return true;
}

void Instance::connect()
{
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
}

void Instance::disconnect()
{
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
}

Instance::~Instance()
{
    // Mirrors construction: disconnect before releasing the points, then the controller before the
    // component.
    disconnect();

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

#if JUCE_LINUX || JUCE_BSD

//==============================================================================
tresult PLUGIN_API SharedRunLoop::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame::iid))
        return hand (static_cast<IPlugFrame*> (this), obj);

    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        return hand (static_cast<Linux::IRunLoop*> (this), obj);

    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API SharedRunLoop::resizeView (IPlugView* view, ViewRect* rect)
{
    return view->onSize (rect);
}

tresult PLUGIN_API SharedRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // Duplicates are kept; unregisterEventHandler removes every registration of a handler,
    // whatever its descriptor.
    handlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                    [handler] (const auto& h) { return h.handler == handler; }),
                    handlers.end());
    return kResultTrue;
}

// The interval is ignored: each timer fires once per serveOnce pass.
tresult PLUGIN_API SharedRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval)
{
    timers.push_back (handler);
    return kResultTrue;
}

tresult PLUGIN_API SharedRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
    return kResultTrue;
}

int SharedRunLoop::serveOnce()
{
    int served = 0;
    // A copy, because a handler may register or unregister during onFDIsSet; it keeps fds[i] and
    // now[i] paired.
    const auto now = handlers;
    std::vector<pollfd> fds;

    for (const auto& h : now)
        fds.push_back ({ h.fd, POLLIN, 0 });

    // Waits at most 5 ms. With nothing registered, poll is skipped and the message loop below gets
    // 5 ms instead of 1, so a pass still takes time.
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

    // Iterates over a copy, since a timer may unregister itself or another timer from onTimer.
    for (auto* timer : std::vector<Linux::ITimerHandler*> (timers))
        timer->onTimer();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (fds.empty() ? 5 : 1);
    return served;
}

int SharedRunLoop::run (int ms)
{
    int served = 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    // The deadline is checked only between passes, so run can overrun by one pass.
    while (juce::Time::getMillisecondCounter() < end)
        served += serveOnce();

    return served;
}

bool SharedRunLoop::runUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        serveOnce();

    // Checked again, so the result reflects the last pass even when the timeout ended the loop.
    return done();
}

bool SharedRunLoop::runUntilServed (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // At least one pass runs, even with a timeout of 0.
    do
    {
        if (serveOnce() > 0)
            return true;
    }
    while (juce::Time::getMillisecondCounter() < end);

    return false;
}

bool SharedRunLoop::runUntilIdle (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    do
    {
        // Only descriptor callbacks count; timers and the host's own messages do not.
        if (serveOnce() == 0)
            return true;
    }
    while (juce::Time::getMillisecondCounter() < end);

    return false;
}

//==============================================================================
OpenView::OpenView (Instance& instance, IPlugFrame& frame, int x)
{
    // The window must be on the desktop and visible before attached, so that it has an X window
    // handle to embed into.
    window.setBounds (x, 0, 1024, 768);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);

    view = instance.controller->createView (Vst::ViewType::kEditor);

    if (view == nullptr)
        return;

    view->setFrame (&frame);
    // When the view refuses, close skips removed() but still clears the frame and releases the
    // view.
    attached = view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

void OpenView::close()
{
    if (view == nullptr)
        return;

    if (attached)
        view->removed();

    // The frame is cleared before the release, and view is nulled so that the destructor's close
    // does nothing after an explicit one.
    view->setFrame (nullptr);
    view->release();
    view = nullptr;
}

#endif
