// A DAW on Linux gives every plug-in view the same run loop (Ardour does), and the plug-in's
// editors live on the file descriptors it registers there: its messages, repaints and timers
// all arrive through them. Closing one editor must leave every other open editor served.
//
// The host here speaks the VST3 interfaces itself, as a DAW does, so that the run loop the
// views share is one whose registrations the test can see.

#include "Vst3TestHost.h"

#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_BSD

using namespace Steinberg;

/** A host whose editors share one run loop. */
class SharedRunLoopHost : public Vst3Host
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";

        Vst3Host::SetUp();
    }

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
    ASSERT_TRUE (loop.runUntilServed (10000)) << "open editors get their callbacks";

    views[0]->close();
    instances[0].reset();

    EXPECT_GT (loop.numRegistrations(), 0u) << "the open editors lost the run loop";

    // The editors' timers (the play head's poll among them) keep the descriptors busy.
    EXPECT_TRUE (loop.runUntilServed (10000)) << "the open editors are no longer served";

    // The last editor closed leaves nothing registered behind.
    views.clear();
    instances.clear();
    EXPECT_EQ (loop.numRegistrations(), 0u);
}

#endif
