/*
 * Tests the volume and manager models of a KWProcessor through a recorder that listens to both and
 * logs every callback as a string, so each test compares the exact order of notifications with an
 * expected list. Setters called on the test's own thread notify before they return. Setters called
 * from another thread change the value at once and post the notification, which the message loop
 * delivers later with the value current at delivery. Volume setters and the panel setter announce
 * only real changes, while collapse and any-parameter events are announced on every call.
 */
#include "KWProcessor.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using testing_support::runMessageLoop;
using testing_support::runMessageLoopUntil;

namespace
{
using Log = std::vector<std::string>;

struct Recorder : KWVolume::Listener, KWManager::Listener
{
    // Floats go through juce::String, so 0.5 logs as "0.5" and 0.0 as "0"; bools log as "1" or
    // "0", the form the expected logs use.
    void smootherChanged (float v) override { log.push_back ("smoother " + juce::String (v).toStdString()); }
    void dryWetChanged (float v) override { log.push_back ("dryWet " + juce::String (v).toStdString()); }
    void byPassActiveChanged (bool v) override { log.push_back (std::string ("byPassActive ") + (v ? "1" : "0")); }
    void inputMonoChanged (bool v) override { log.push_back (std::string ("inputMono ") + (v ? "1" : "0")); }
    void stereoModeChanged (bool v) override { log.push_back (std::string ("stereoMode ") + (v ? "1" : "0")); }

    // Logs the panel as its enum's integer: the tests expect noPanel as 0, infoPanel 1,
    // midiLearnPanel 6 and midiOutPanel 7.
    void extraPanelChanged (KWExtraPanel p) override { log.push_back ("panel " + std::to_string ((int) p)); }
    void collapseStateChanged() override { log.push_back ("collapse"); }
    void midiLearnActiveChanged (bool v) override { log.push_back (std::string ("learn ") + (v ? "1" : "0")); }
    void anyParameterChanged() override { log.push_back ("anyParameter"); }

    Log log;
};

class ModelTest : public ::testing::Test
{
protected:
    ModelTest()
    {
        volume.addListener (&recorder);
        manager.addListener (&recorder);
    }

    ~ModelTest() override
    {
        // Runs before the members are destroyed in reverse order, so the recorder is unregistered
        // while it and the processor still exist.
        volume.removeListener (&recorder);
        manager.removeListener (&recorder);
    }

    // Declared first so the references below bind to a built processor; the recorder is registered
    // in the constructor body, after every member exists.
    KWProcessor processor;
    KWManager& manager = processor.manager;
    KWVolume& volume = *processor.manager.volume;
    Recorder recorder;
};
} // namespace

TEST_F (ModelTest, VolumeStartsFromItsDefaults)
{
    EXPECT_EQ (volume.manager, &manager);
    EXPECT_FALSE (volume.inputMono);
    EXPECT_EQ (volume.dryWet, 1.0f);
    EXPECT_EQ (volume.smoother, 0.5f);
    EXPECT_TRUE (volume.byPassActive);
    EXPECT_FALSE (volume.byPassAcross);
    EXPECT_TRUE (volume.stereoMode);
    EXPECT_TRUE (volume.isEffectApplied());
}

TEST_F (ModelTest, EachVolumeSetterAnnouncesAChangeOnce)
{
    volume.setDryWet (0.5f);
    volume.setDryWet (0.5f);
    volume.setInputMono (true);
    volume.setInputMono (true);
    volume.setByPassActive (false);
    volume.setByPassActive (false);
    volume.setStereoMode (false);
    volume.setStereoMode (false);

    EXPECT_EQ (recorder.log, (Log { "dryWet 0.5", "inputMono 1", "byPassActive 0", "stereoMode 0" }));
    EXPECT_EQ (volume.dryWet, 0.5f);
    EXPECT_TRUE (volume.inputMono);
    EXPECT_FALSE (volume.byPassActive);
    EXPECT_FALSE (volume.stereoMode);
}

TEST_F (ModelTest, TheSmootherTellsTheManagerFirstAndDryWetDoesNot)
{
    volume.setSmoother (0.25f);
    // The manager's anyParameter comes before the volume's own smoother notice; repeating the same
    // value then logs nothing, and setDryWet never reaches the manager.
    EXPECT_EQ (recorder.log, (Log { "anyParameter", "smoother 0.25" }));

    recorder.log.clear();
    volume.setSmoother (0.25f);
    volume.setDryWet (0.0f);
    EXPECT_EQ (recorder.log, (Log { "dryWet 0" }));
}

TEST_F (ModelTest, AcrossInvertsTheEffectSwitchSilently)
{
    struct Case { bool active, across, applied; };

    // Applied equals active XOR across, e.g. active true with across true gives false, and active
    // false with across true gives true.
    for (const auto& c : { Case { true, false, true }, Case { true, true, false },
                           Case { false, false, false }, Case { false, true, true } })
    {
        volume.setByPassActive (c.active);
        // Cleared after setByPassActive, whose own notice is not under test; setting across must
        // log nothing.
        recorder.log.clear();
        volume.setByPassAcross (c.across);
        EXPECT_TRUE (recorder.log.empty());
        EXPECT_EQ (volume.isEffectApplied(), c.applied) << c.active << c.across;
    }
}

TEST_F (ModelTest, VolumeSavesItsPresetKeysAndItsInputMonoState)
{
    volume.setSmoother (0.25f);
    volume.setDryWet (0.75f);
    volume.setByPassActive (false);
    volume.setStereoMode (false);

    juce::ValueTree preset ("Preset");
    volume.savePreset (preset);

    // Exactly four keys, in this order; inputMono is not among them and is written by saveState
    // instead.
    ASSERT_EQ (preset.getNumProperties(), 4);
    EXPECT_EQ (preset.getPropertyName (0).toString(), "smoothAtt");
    EXPECT_EQ (preset.getPropertyName (1).toString(), "dryWetAtt");
    EXPECT_EQ (preset.getPropertyName (2).toString(), "byPassAtt");
    EXPECT_EQ (preset.getPropertyName (3).toString(), "SplitActiveButtonAtt");
    EXPECT_TRUE (preset["smoothAtt"].isDouble());
    EXPECT_EQ ((double) preset["smoothAtt"], 0.25);
    EXPECT_EQ ((double) preset["dryWetAtt"], 0.75);
    EXPECT_TRUE (preset["byPassAtt"].isBool());
    EXPECT_FALSE ((bool) preset["byPassAtt"]);
    EXPECT_FALSE ((bool) preset["SplitActiveButtonAtt"]);

    juce::ValueTree state ("gateNonAutoParent");
    volume.setInputMono (true);
    volume.saveState (state);
    EXPECT_TRUE (state["inputMono"].isBool());
    EXPECT_TRUE ((bool) state["inputMono"]);

    recorder.log.clear();
    volume.loadState (juce::ValueTree ("gateNonAutoParent")); // absent key reads as false
    EXPECT_FALSE (volume.inputMono);
    // The change from true to false is reported to the listener like any setter's.
    EXPECT_EQ (recorder.log, (Log { "inputMono 0" }));

    volume.loadState (state);
    EXPECT_TRUE (volume.inputMono);
}

TEST_F (ModelTest, APostedVolumeNotificationReadsTheValueAtDelivery)
{
    std::thread midiLearn ([&]
    {
        // Called off the message thread: each value is stored at once and its notification is
        // posted.
        volume.setDryWet (0.2f);
        volume.setDryWet (0.8f);
    });
    midiLearn.join();

    EXPECT_EQ (volume.dryWet, 0.8f); // the audio path sees the change at once
    EXPECT_TRUE (recorder.log.empty());

    // Both posted notices read dryWet when delivered, so each logs 0.8, not 0.2 and then 0.8.
    runMessageLoopUntil ([&] { return recorder.log.size() == 2; });
    EXPECT_EQ (recorder.log, (Log { "dryWet 0.8", "dryWet 0.8" }));
}

TEST_F (ModelTest, ConcurrentSettersFromTwoThreadsLeaveOneOfTheirValues)
{
    std::thread a ([&] { for (int i = 0; i < 300; ++i) volume.setDryWet ((float) i / 300.0f); });
    std::thread b ([&] { for (int i = 0; i < 300; ++i) volume.setSmoother ((float) i / 300.0f); });
    a.join();
    b.join();

    // Each thread's last write is 299/300, and the two threads set different fields, so both end
    // there.
    EXPECT_EQ (volume.dryWet, 299.0f / 300.0f);
    EXPECT_EQ (volume.smoother, 299.0f / 300.0f);
    // Drains the notifications both threads posted before the fixture removes the recorder.
    runMessageLoopUntil ([&] { return manager.messageQueue.getNumPending() == 0; });
}

//==============================================================================
TEST_F (ModelTest, ExtraPanelNotifiesOnlyOnAChange)
{
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::noPanel);
    manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
    manager.setCurrenExtraPanel (KWExtraPanel::infoPanel);
    manager.setCurrenExtraPanel (KWExtraPanel::infoPanel);
    EXPECT_EQ (recorder.log, (Log { "panel 1" }));
}

TEST_F (ModelTest, LearnModeFromTheHeaderShowsAndHidesTheLearnOverlay)
{
    manager.setCurrenExtraPanel (KWExtraPanel::presetsPanel);
    recorder.log.clear();

    // With the second argument true the learn panel opens too, and the panel notice comes before
    // the learn notice.
    manager.setMidiLearnActive (true, true);
    EXPECT_TRUE (manager.midiLearnActive);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::midiLearnPanel);
    EXPECT_EQ (recorder.log, (Log { "panel 6", "learn 1" }));

    recorder.log.clear();
    manager.setMidiLearnActive (false, true);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::noPanel);
    EXPECT_EQ (recorder.log, (Log { "panel 0", "learn 0" }));

    // The editor switching to the learn overlay itself: only the flag changes.
    recorder.log.clear();
    manager.setMidiLearnActive (true, false);
    EXPECT_TRUE (manager.midiLearnActive);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::noPanel);
    EXPECT_TRUE (recorder.log.empty());
}

TEST_F (ModelTest, ManagerEventsAreAnnouncedEveryTime)
{
    // No change check here: two identical calls give two entries.
    manager.setCollapseState();
    manager.setCollapseState();
    manager.anyParamterChange();
    EXPECT_EQ (recorder.log, (Log { "collapse", "collapse", "anyParameter" }));
}

TEST_F (ModelTest, APostedPanelChangeDeliversThePanelCurrentAtDelivery)
{
    std::thread audio ([&]
    {
        // Both changes are posted from a non-message thread; each reads currentExtraPanel at
        // delivery, so both log midiOutPanel's 7.
        manager.setCurrenExtraPanel (KWExtraPanel::factoryPresetsPanel);
        manager.setCurrenExtraPanel (KWExtraPanel::midiOutPanel);
    });
    audio.join();

    runMessageLoopUntil ([&] { return recorder.log.size() == 2; });
    EXPECT_EQ (recorder.log, (Log { "panel 7", "panel 7" }));
}
