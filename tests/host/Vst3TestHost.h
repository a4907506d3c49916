#pragma once

// The host's side of the VST3 interfaces, for tests that speak them themselves as a DAW does:
// the host application, one plug-in instance as a DAW keeps it, and on Linux the frame with its
// run loop and a host window with a view embedded in it.

#include "Vst3Module.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <functional>
#include <memory>
#include <vector>

/** The host application the plug-in is told of; it creates nothing. */
class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;

    // Owned by the test, which outlives every instance.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override;
};

/** One plug-in instance as a DAW keeps it: processor and controller, initialised and connected;
    terminated and released on destruction. */
struct Instance
{
    Instance (Steinberg::IPluginFactory& factory, HostApplication& host);
    ~Instance();

    bool isValid() const { return component != nullptr && controller != nullptr; }

    /** Terminates the controller and initialises it again, as the VST3 life cycle allows, and
        connects it to the component again; the host hands it its component handler afterwards.
        False when the controller refuses either call. */
    bool initialiseControllerAgain (HostApplication& host);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;

private:
    void connect();
    void disconnect();
};

/** Opens the bundle's library by hand before each test, as a DAW does; the instances it
    creates from `factory` are told of `host`. */
class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override;

    std::unique_ptr<Vst3Module> module;
    Steinberg::IPluginFactory* factory = nullptr;
    HostApplication host;
};

#if JUCE_LINUX || JUCE_BSD

/** The host's side of a view: its frame, which is also the one run loop every view gets (as
    Ardour passes one). Only the test's thread runs it, as a host's UI thread would; the plug-in
    then takes that thread for its message thread. */
class SharedRunLoop final : public Steinberg::IPlugFrame,
                            public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;

    // Owned by the test, which outlives every view.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

    /** Runs the loop for about ms milliseconds, the host's own windows included; returns how
        many callbacks the plug-in's descriptors got. */
    int run (int ms);

    /** Runs the loop until done() holds, for at most timeoutMs; returns done(). */
    bool runUntil (const std::function<bool()>& done, int timeoutMs);

    /** Runs the loop until one of the plug-in's descriptors gets a callback, for at most
        timeoutMs; returns whether one did. */
    bool runUntilServed (int timeoutMs);

    /** Runs the loop until a pass finds nothing ready for the plug-in (what it had been sent
        before, its own messages included, has been handled), for at most timeoutMs; returns
        whether one did. */
    bool runUntilIdle (int timeoutMs);

    size_t numRegistrations() const { return handlers.size(); }

private:
    /** One pass of the loop: the ready descriptors, the timers, the host's own messages. */
    int serveOnce();

    struct Registration
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    std::vector<Registration> handlers;
    std::vector<Steinberg::Linux::ITimerHandler*> timers;
};

/** A host window with the instance's editor view embedded in it, framed by the given frame. */
struct OpenView
{
    OpenView (Instance& instance, Steinberg::IPlugFrame& frame, int x);
    ~OpenView() { close(); }

    void close();

    juce::Component window;
    Steinberg::IPlugView* view = nullptr;
    bool attached = false;
};

#endif
