/*
 * Checks SliderStep and DensitySliderStep through their setters, mouse handlers and rendered
 * pixels. Paint tests render a step with render, save the image under step-images for a person to
 * look at, and compare chosen pixels with expected colours using near, which checks alpha
 * separately. Mouse tests build events with mouseEventOn and call the handlers directly. Threading
 * tests call setters from other threads, assert that the engine-side values change at once, and
 * assert that component state changes only after testing_support::runPendingMessages drains the
 * message queue.
 */
#include "DensitySliderStep.h"
#include "SliderStep.h"
#include "TestMessageLoop.h"
#include "StepTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
// Every SliderStep paint test renders at this size, and the pixel probes below are fractions of
// it.
constexpr int stepWidth = 40;
constexpr int stepHeight = 200;

// Uses scale 1, so one image pixel is one component pixel, and includes children, so a
// DensitySliderStep's slider appears in the image.
juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The old file is deleted first because JUCE's FileOutputStream appends to an existing file
// instead of truncating it.
void saveForInspection (const juce::Image& image, const juce::String& name)
{
    auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("step-images");
    dir.createDirectory();
    auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Compares red, green and blue only, each within tolerance, so callers check alpha on its own. For
// example, 0x00ff94 against 0x03fc94 differs by 3 in two channels and passes at the default of 3.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// bar and background equal the SliderStep defaults that the first test asserts; playing and
// lockBand are the colours the paint cases expect for the playing mark and the lock band.
const juce::Colour bar { 0xff00ff94 };
const juce::Colour background { 0xff1b1c1f };
const juce::Colour playing { 0xffaaffdb };
const juce::Colour lockBand { 0xffaeff66 };

/** Counts the runs of bar-coloured pixels along one row. */
int countBarRuns (const juce::Image& image, int y, juce::Colour colour)
{
    // A run starts at each matching pixel whose left neighbour did not match, so the pattern
    // match, match, miss, match counts 2.
    int runs = 0;
    bool inRun = false;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        const bool isBar = near (image.getPixelAt (x, y), colour, 40);

        if (isBar && ! inRun)
            ++runs;

        inRun = isBar;
    }

    return runs;
}

// The event is at (2, 2) on c, with c as both event and originating component, no modifiers and
// one click; the last argument marks the event as dragged.
juce::MouseEvent mouseEventOn (juce::Component& c, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> pos (2.0f, 2.0f);
    return { source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, dragged };
}
} // namespace

//==============================================================================
TEST (SliderStep, StartsWithTheDocumentedDefaults)
{
    SliderStep step;
    EXPECT_EQ (step.getLevel(), 0.0f);
    EXPECT_EQ (step.barColour, juce::Colour (0xff00ff94));
    EXPECT_EQ (step.backgroundColour, juce::Colour (0xff1b1c1f));
    EXPECT_FALSE (step.pressed);
    EXPECT_TRUE (step.inRange);
    EXPECT_FALSE (step.locked);
    EXPECT_FALSE (step.current);
    EXPECT_FALSE (step.drawMode);
    EXPECT_FALSE (step.on);
    EXPECT_EQ (step.split, 0);
    EXPECT_EQ (step.index, 0);
}

TEST (SliderStep, SettersOnTheMessageThreadTakeEffectAtOnce)
{
    SliderStep step;
    step.setValue (0.75f);
    step.setLocked (true);
    step.setInRange (false);
    step.setDensity (3);
    step.setStepVisible (false);

    EXPECT_EQ (step.getLevel(), 0.75f);
    EXPECT_TRUE (step.locked);
    EXPECT_FALSE (step.inRange);
    // The split follows density minus one: 3 gives 2 here, and in the next test 4 gives 3 and 1
    // gives 0.
    EXPECT_EQ (step.split, 2);
    EXPECT_FALSE (step.isVisible());

    step.setStepVisible (true);
    EXPECT_TRUE (step.isVisible());

    // A level outside 0 … 1 is stored as given.
    step.setValue (1.5f);
    EXPECT_EQ (step.getLevel(), 1.5f);
}

TEST (SliderStep, DensityOfZeroOrLessKeepsTheSplit)
{
    SliderStep step;
    step.setDensity (4);
    EXPECT_EQ (step.split, 3);

    // A density of zero or less leaves the previous split in place instead of clamping it.
    for (int density : { 0, -1, -100 })
    {
        step.setDensity (density);
        EXPECT_EQ (step.split, 3) << density;
    }

    step.setDensity (1);
    EXPECT_EQ (step.split, 0);
}

TEST (SliderStep, ValueFromYFollowsTheHeightOnlyInDrawModeAndUnlocked)
{
    SliderStep step;
    // At height 100, y = 25 gives 1 − 25 / 100 = 0.75, while y = −10 and y = 130 clamp to 1 and 0.
    step.setSize (stepWidth, 100);

    step.setValueFromY (25);
    EXPECT_EQ (step.getLevel(), 0.0f) << "draw mode off";

    step.drawMode = true;
    step.setValueFromY (25);
    EXPECT_FLOAT_EQ (step.getLevel(), 0.75f);

    step.setValueFromY (-10);
    EXPECT_EQ (step.getLevel(), 1.0f) << "above the step";

    step.setValueFromY (130);
    EXPECT_EQ (step.getLevel(), 0.0f) << "below the step";

    step.setValueFromY (50);
    // After y = 50 sets 0.5, locking makes y = 90, which would give 0.1, leave the level at 0.5.
    step.locked = true;
    step.setValueFromY (90);
    EXPECT_FLOAT_EQ (step.getLevel(), 0.5f) << "locked";
}

TEST (SliderStep, MouseDownMarksThePress)
{
    SliderStep step;
    step.setSize (stepWidth, stepHeight);
    step.mouseDown (mouseEventOn (step, false));
    EXPECT_TRUE (step.pressed);
}

//==============================================================================
struct PaintCase
{
    // name doubles as the gtest case name and as the file name of the saved image.
    const char* name;
    float level;
    int density;
    bool locked, inRange, current;
};

// Makes gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo (const PaintCase& c, std::ostream* os) { *os << c.name; }

class SliderStepPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P (SliderStepPaint, DrawsLevelSplitLockRangeAndPlayingMark)
{
    const auto& c = GetParam();

    SliderStep step;
    step.setSize (stepWidth, stepHeight);
    step.setValue (c.level);
    step.setDensity (c.density);
    step.setLocked (c.locked);
    step.setInRange (c.inRange);
    step.current = c.current;

    const auto image = render (step);
    saveForInspection (image, c.name);

    // The probe is 10 pixels from the left, which every tested density expects to fall on a
    // sub-bar.
    const int midX = stepWidth / 4;

    if (c.current)
    {
        // The playing mark covers everything, opaque, whatever the range.
        for (int y : { 5, stepHeight / 2, stepHeight - 5 })
            for (int x : { 5, stepWidth / 2, stepWidth - 5 })
                EXPECT_EQ (image.getPixelAt (x, y), playing) << x << "," << y;
        return;
    }

    // Out of range, the bar is drawn at 30 % alpha and the background at 70 %.
    const auto expectedBar = c.inRange ? bar : bar.withAlpha (0.3f);
    const auto expectedBackground = c.inRange ? background : background.withAlpha (0.7f);

    // Above the bar: background only.
    const int barTop = stepHeight - (int) (stepHeight * c.level);
    if (barTop > 10)
    {
        const auto px = image.getPixelAt (midX, barTop / 2);
        EXPECT_TRUE (near (px, expectedBackground)) << px.toDisplayString (true);
        EXPECT_NEAR (px.getAlpha(), expectedBackground.getAlpha(), 2);
    }

    if (c.level <= 0.0f)
    {
        // At level zero, no pixel anywhere in the probe column may be even roughly bar-coloured.
        for (int y = 0; y < stepHeight; ++y)
            EXPECT_FALSE (near (image.getPixelAt (midX, y), bar, 40)) << y;
    }
    else
    {
        // y = 180 lies inside the bar for both tested levels, 0.5 and 1. The bar is expected
        // composited over the background, which for out-of-range steps leaves alpha below opaque.
        const int y = stepHeight - 20;
        const auto barOnBackground = expectedBackground.overlaidWith (expectedBar);
        const auto px = image.getPixelAt (midX, y);
        EXPECT_TRUE (near (px, barOnBackground)) << px.toDisplayString (true);
        EXPECT_NEAR (px.getAlpha(), barOnBackground.getAlpha(), 2);
        // The sub-bar count is density − 1 with a floor of 1, so densities 1, 2, 3 and 4 give 1,
        // 1, 2 and 3 runs.
        EXPECT_EQ (countBarRuns (image, y, barOnBackground), std::max (1, c.density - 1)) << "sub-bars";

        if (c.density == 2)
        {
            // Density 2 draws a single bar in the left half only.
            EXPECT_FALSE (near (image.getPixelAt (stepWidth * 3 / 4, y), barOnBackground, 40)) << "right half empty";
        }
    }

    if (c.level >= 1.0f)
    {
        // The full bar starts just below the top edge (dy = 0.006 h').
        EXPECT_TRUE (near (image.getPixelAt (midX, 3), expectedBackground.overlaidWith (expectedBar), 40));
    }

    // The lock band is expected near the bottom edge, probed at (20, 195).
    const auto bottom = image.getPixelAt (stepWidth / 2, stepHeight - 5);

    if (c.locked)
    {
        // The band is opaque in range and 0x4c alpha out of range, composited over the bar when
        // the level is above zero.
        const auto band = lockBand.withAlpha ((juce::uint8) (c.inRange ? 0xff : 0x4c));
        const auto under = c.level > 0.0f ? expectedBackground.overlaidWith (expectedBar) : expectedBackground;
        const auto expected = under.overlaidWith (band);
        EXPECT_TRUE (near (bottom, expected)) << bottom.toDisplayString (true);
        EXPECT_NEAR (bottom.getAlpha(), expected.getAlpha(), 2);
    }
    else
    {
        EXPECT_FALSE (near (bottom, lockBand, 10)) << bottom.toDisplayString (true);
    }
}

// The lambda turns each case's name into its test name. Playing combines lock, out-of-range and
// density 2 to show that the playing mark covers them all.
INSTANTIATE_TEST_SUITE_P (Cases, SliderStepPaint,
    ::testing::Values (
        PaintCase { "LevelZero", 0.0f, 1, false, true, false },
        PaintCase { "LevelOne", 1.0f, 1, false, true, false },
        PaintCase { "HalfLevel", 0.5f, 1, false, true, false },
        PaintCase { "SplitOne", 1.0f, 2, false, true, false },
        PaintCase { "SplitTwo", 1.0f, 3, false, true, false },
        PaintCase { "SplitThree", 1.0f, 4, false, true, false },
        PaintCase { "Locked", 0.5f, 1, true, true, false },
        PaintCase { "OutOfRange", 0.5f, 3, false, false, false },
        PaintCase { "LockedOutOfRange", 0.5f, 1, true, false, false },
        PaintCase { "Playing", 0.5f, 2, true, false, true }),
    [] (const auto& p) { return std::string (p.param.name); });

// Step b differs only in on and pressed, so every pixel must match step a.
TEST (SliderStepPaint, OnAndPressedDoNotChangeTheDrawing)
{
    SliderStep a, b;

    for (auto* s : { &a, &b })
    {
        s->setSize (stepWidth, stepHeight);
        s->setValue (0.6f);
        s->setDensity (3);
    }

    b.on = true;
    b.pressed = true;

    const auto ia = render (a), ib = render (b);

    for (int y = 0; y < stepHeight; ++y)
        for (int x = 0; x < stepWidth; ++x)
            ASSERT_EQ (ia.getPixelAt (x, y), ib.getPixelAt (x, y)) << x << "," << y;
}

//==============================================================================
TEST (DensitySliderStep, IsBuiltAsAVerticalBarFromOneToFour)
{
    DensitySliderStep step;
    ASSERT_NE (step.slider, nullptr);
    EXPECT_EQ (step.slider->getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (step.slider->getMinimum(), 1.0);
    EXPECT_EQ (step.slider->getMaximum(), 4.0);
    EXPECT_EQ (step.slider->getInterval(), 1.0);
    EXPECT_EQ (step.slider->getValue(), 1.0);
    EXPECT_EQ (step.getDensity(), 1);
    EXPECT_FALSE (step.slider->getSliderSnapsToMousePosition());
    EXPECT_FALSE (step.slider->getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (step.slider->isTextBoxEditable());
    EXPECT_EQ (&step.slider->getLookAndFeel(), &step.lookAndFeel);
    EXPECT_EQ (step.slider->getParentComponent(), &step);
    EXPECT_FALSE (step.lookAndFeel.compact);
    EXPECT_TRUE (step.lookAndFeel.symbolMode);
    EXPECT_TRUE (step.lookAndFeel.bright);
    EXPECT_TRUE (step.cycleArmed);
    EXPECT_FALSE (step.disabled);
    EXPECT_TRUE (step.inRange);
    EXPECT_FALSE (step.dragged);

    step.setSize (20, 30);
    // The slider fills the whole step after a resize.
    EXPECT_EQ (step.slider->getBounds(), juce::Rectangle<int> (0, 0, 20, 30));
}

TEST (DensitySliderStep, SetDensityClampsToTheRange)
{
    DensitySliderStep step;

    // Pairs of given and stored density: anything outside 1 … 4 clamps to the nearer end.
    const std::pair<int, int> cases[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 4 }, { 99, 4 } };

    for (auto [given, stored] : cases)
    {
        step.setDensity (given);
        EXPECT_EQ (step.getDensity(), stored) << given;
        EXPECT_EQ (step.slider->getValue(), (double) stored) << given;
    }
}

TEST (DensitySliderStep, EveryChangeTheSliderMakesReachesTheEngineValue)
{
    DensitySliderStep step;
    // Even a change sent without notification reaches getDensity.
    step.slider->setValue (3.0, juce::dontSendNotification);
    EXPECT_EQ (step.getDensity(), 3);
    // The slider clamps 7 to its maximum, 4, before the step reads it.
    step.slider->setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (step.getDensity(), 4);
}

TEST (DensitySliderStep, ClickCyclesOneToFourAndBackToOne)
{
    DensitySliderStep step;
    step.setSize (20, 30);

    // Counts the slider's change notifications, which the cycle delivers asynchronously.
    struct Counter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++calls; }
        int calls = 0;
    } counter;
    step.slider->addListener (&counter);

    // Each plain mouse-up advances the density by one, wrapping from 4 back to 1.
    for (int expected : { 2, 3, 4, 1, 2 })
    {
        step.mouseUp (mouseEventOn (*step.slider, false));
        EXPECT_EQ (step.getDensity(), expected);
    }

    // The notifications can only arrive once the pending messages have run.
    EXPECT_TRUE (testing_support::runPendingMessages());
    EXPECT_GE (counter.calls, 1) << "the cycle notifies the slider's listeners asynchronously";
    step.slider->removeListener (&counter);
}

TEST (DensitySliderStep, DragOrDisabledStepIsNotCycled)
{
    DensitySliderStep step;
    step.setSize (20, 30);

    // A drag sets dragged. The mouse-up that ends the drag clears it without cycling.
    step.mouseDrag (mouseEventOn (*step.slider, true));
    EXPECT_TRUE (step.dragged);
    step.mouseUp (mouseEventOn (*step.slider, true));
    EXPECT_EQ (step.getDensity(), 1);
    EXPECT_FALSE (step.dragged);

    // A disabled step also ignores a click; once re-enabled, the next click cycles from 1 to 2.
    step.setDisabled (true);
    EXPECT_FALSE (step.slider->isEnabled());
    step.mouseUp (mouseEventOn (*step.slider, false));
    EXPECT_EQ (step.getDensity(), 1);

    step.setDisabled (false);
    EXPECT_TRUE (step.slider->isEnabled());
    step.mouseUp (mouseEventOn (*step.slider, false));
    EXPECT_EQ (step.getDensity(), 2);
}

TEST (DensitySliderStep, ShowsTheDensitySymbols)
{
    // Density 1 is a small dark dot; 2 is "H"; 3 and 4 the digits 2 and 3; dimmed out of range.
    juce::Image sheet (juce::Image::ARGB, 5 * 44, 64, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff1b1c1f));
    }

    int litPixels[5] = {};

    for (int i = 0; i < 5; ++i)
    {
        DensitySliderStep step;
        step.setSize (40, 60);
        // Cells 0 to 3 hold densities 1 to 4, and cell 4 holds density 3 out of range.
        step.setDensity (i < 4 ? i + 1 : 3);

        if (i == 4)
            step.setInRange (false);

        auto image = render (step);
        juce::Graphics (sheet).drawImageAt (image, i * 44 + 2, 2);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                // A pixel counts as lit when its green channel exceeds 128 and it is not fully
                // transparent.
                if (px.getGreen() > 128 && px.getAlpha() > 0)
                    ++litPixels[i];
                if (i == 4 && px.getAlpha() > 0)
                {
                    // Every visible pixel of the out-of-range step must stay at or below 0x66
                    // alpha, with 2 of tolerance.
                    EXPECT_LE (px.getAlpha(), 0x66 + 2);
                }
            }

        if (i == 0)
        {
            const auto centre = image.getPixelAt (20, 30);
            // The centre of the 40 × 60 render holds the dot, whose colour is close to the
            // background but not equal to it.
            EXPECT_EQ (centre, juce::Colour (0xff1a1c1f)) << "the density-1 dot";
        }
    }

    saveForInspection (sheet, "DensitySymbols");

    // Density 1 shows no lit pixels; every other cell, including the dimmed one, shows more than
    // 10.
    EXPECT_EQ (litPixels[0], 0);

    for (int i = 1; i < 5; ++i)
        EXPECT_GT (litPixels[i], 10) << i;
}

//==============================================================================
// The audio thread and a host's threads change steps while the message thread is busy or
// blocked: the engine-side values must change at once and nothing may wait for the message
// thread; the components catch up when the message thread runs.
TEST (StepThreading, SettersFromAnotherThreadNeverWaitAndComponentsFollowLater)
{
    SliderStep step;
    DensitySliderStep density;
    step.setSize (stepWidth, stepHeight);
    density.setSize (20, 30);
    // The step is made visible so that the worker's setStepVisible (false) has an observable
    // effect.
    step.setVisible (true);

    std::atomic<bool> sawImmediately { true };

    // The message thread is blocked in get() below: a setter that waited for it would hang.
    auto worker = std::async (std::launch::async, [&]
    {
        for (int i = 0; i < 1000; ++i)
        {
            // The level cycles through 0.0, 0.1, … 1.0, and the density through 1 to 4.
            const auto level = (float) (i % 11) / 10.0f;
            step.setValue (level);
            density.setDensity (1 + i % 4);

            // Exact comparison holds because the getters must return what was just stored, with no
            // rounding through the message thread.
            if (step.getLevel() != level || density.getDensity() != 1 + i % 4)
                sawImmediately = false;
        }

        step.setValue (0.3f);
        step.setLocked (true);
        step.setInRange (false);
        step.setDensity (4);
        step.setStepVisible (false);
        density.setDensity (3);
        density.setDisabled (true);
        density.setInRange (false);
    });

    // If a setter blocked on the message thread, the bounded wait times out and fails the test
    // instead of hanging forever.
    ASSERT_EQ (worker.wait_for (std::chrono::seconds (10)), std::future_status::ready) << "deadlock";
    worker.get();

    EXPECT_TRUE (sawImmediately);

    // Engine-side values changed at once...
    EXPECT_EQ (step.getLevel(), 0.3f);
    EXPECT_TRUE (step.locked);
    EXPECT_FALSE (step.inRange);
    // split 3 comes from the worker's setDensity (4).
    EXPECT_EQ (step.split, 3);
    EXPECT_EQ (density.getDensity(), 3);
    EXPECT_EQ (density.slider->getValue(), 3.0);
    EXPECT_TRUE (density.disabled);

    // ...the components have not been touched off the message thread...
    EXPECT_TRUE (step.isVisible());
    EXPECT_TRUE (density.slider->isEnabled());
    EXPECT_TRUE (density.lookAndFeel.bright);

    // ...and follow once the message thread runs.
    ASSERT_TRUE (testing_support::runPendingMessages());
    EXPECT_FALSE (step.isVisible());
    EXPECT_FALSE (density.slider->isEnabled());
    EXPECT_FALSE (density.lookAndFeel.bright);
    // The slider's value box must also show the new density once the messages have run.
    EXPECT_EQ (kwtest::shownText (*density.slider), "3");
}

TEST (StepThreading, EngineReadsRaceFreeWhileTheMessageThreadEdits)
{
    SliderStep step;
    DensitySliderStep density;
    std::atomic<bool> stop { false };
    std::atomic<bool> outOfRange { false };

    std::thread engine ([&]
    {
        while (! stop)
        {
            // Spins on the engine-side getters while the message thread writes; any torn or
            // unclamped value sets outOfRange.
            const auto level = step.getLevel();
            const auto d = density.getDensity();
            if (level < 0.0f || level > 1.0f || d < 1 || d > 4)
                outOfRange = true;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // The levels used are 0, 0.5 and 1.
        step.setValue ((float) (i % 3) / 2.0f);
        density.cycleDensity();
        // i % 6 passes 0 and 5, which must never be seen outside 1 … 4.
        density.setDensity (i % 6);
    }

    stop = true;
    engine.join();
    EXPECT_FALSE (outOfRange);
    // Drains the component updates that cycleDensity and the setters queued.
    EXPECT_TRUE (testing_support::runPendingMessages());
}

TEST (StepThreading, PostedWorkForADestroyedStepIsDropped)
{
    {
        auto step = std::make_unique<SliderStep>();
        auto density = std::make_unique<DensitySliderStep>();

        // The other thread posts updates for both steps, and the steps are destroyed at the end of
        // this scope, before any of those updates run.
        std::thread ([&] { step->setStepVisible (false); density->setDensity (4); density->setDisabled (true); }).join();
    }

    // The steps' deliveries, posted before, run now and must not touch the freed steps (checked
    // under the sanitizers).
    EXPECT_TRUE (testing_support::runPendingMessages());
    SUCCEED();
}
