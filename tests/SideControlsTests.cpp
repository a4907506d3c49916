/*
 * Tests the side-panel controls of the editor: the sequencer-length box with its increment and
 * decrement buttons, the density counter, the lock and reset steps buttons, and the disintegration
 * and grow buttons. Helpers at the top find a slider's value label so a test can type into it,
 * count slider notifications, and click a button the asynchronous way while pumping the message
 * loop until the click arrives. Parameterised suites run one test body over a table of cases, and
 * PrintTo overloads give each case a readable name in the output. Layout and pixel tests size each
 * component to its editor size, then check child bounds, edge indents and snapshot colours.
 */
#include "KWDensityControlComponent.h"
#include "KWDisintegrationComponent.h"
#include "KWIdentifiers.h"
#include "KWLockAndResetStepsButtons.h"
#include "KWProcessor.h"
#include "KWResources.h"
#include "KWSliderBox.h"
#include "TestMessageLoop.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Returns the first Label child, which for a slider with a text box is its value box. It throws
// instead of returning null, so a test on a slider without a text box fails loudly.
juce::Label& valueLabel (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::runtime_error ("the slider has no value box");
}

/** Types text into a slider's value box and presses return. */
void type (juce::Slider& slider, const juce::String& text)
{
    // Setting the text with a synchronous notification makes the slider read and apply it before
    // this returns, as pressing return would, so callers can check the result without pumping
    // messages.
    valueLabel (slider).setText (text, juce::sendNotificationSync);
}

// Counts every sliderValueChanged callback. The density test uses it to show that a range change
// moves the value quietly while a drag does not.
struct ValueCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++calls; }
    int calls = 0;
};

/** Clicks a button the way the toolkit does (asynchronously) and waits until the click is in. */
void click (juce::Button& button)
{
    // A local listener that only flags the click. It lives on this stack frame, so it is removed
    // before the function returns.
    struct Clicked : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { done = true; }
        bool done = false;
    } clicked;

    button.addListener (&clicked);
    // triggerClick posts the click to the message thread instead of running it here. Without the
    // wait below, the checks that follow would still see the old value.
    button.triggerClick();
    // EXPECT rather than ASSERT, so the listener is still removed when the wait returns false.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return clicked.done; }));
    button.removeListener (&clicked);
}

// Gives each length-box test a processor, its first sequencer and a 100 × 30 length box bound to
// that sequencer, starting at length 32.
struct LengthBoxFixture : ::testing::Test
{
    LengthBoxFixture()
    {
        box.setSize (100, 30);
        setLength (32);
    }

    // Writes the same length to the sequencer and to the slider. dontSendNotification stops the
    // slider from passing the value back, so model and view agree before each case acts.
    void setLength (int length)
    {
        first.setSequencerLength (length);
        box.lengthSlider->setValue (length, juce::dontSendNotification);
    }

    KWProcessor processor;
    KWSequencer& first = processor.firstSequencer;
    // Declared after processor and first, so it is built only once the sequencer it points to
    // exists.
    KWSliderBox box { &first };
};
} // namespace

//==============================================================================
struct IncDecCase
{
    int start;
    bool increment;
    int expected;
};

// Names each case in test output, for example "increment at 63".
void PrintTo (const IncDecCase& c, std::ostream* os) { *os << (c.increment ? "increment at " : "decrement at ") << c.start; }

struct LengthBoxButtons : LengthBoxFixture, ::testing::WithParamInterface<IncDecCase> {};

TEST_P (LengthBoxButtons, StepTheLengthByOneAndStopAtTheEnds)
{
    const auto& c = GetParam();
    setLength (c.start);

    click (c.increment ? *box.incButton : *box.decButton);

    // Both the sequencer and the slider must move, so one click has to update the model and the
    // display together.
    EXPECT_EQ (first.sequencerLength.load(), c.expected);
    EXPECT_EQ (box.lengthSlider->getValue(), (double) c.expected);
}

// Covers a step from the middle in both directions and the ends of the range: 64 plus one stays 64
// and 2 minus one stays 2, while 63 and 3 still reach those limits.
INSTANTIATE_TEST_SUITE_P (Cases, LengthBoxButtons, ::testing::Values (
    IncDecCase { 32, true, 33 },
    IncDecCase { 32, false, 31 },
    IncDecCase { 64, true, 64 },
    IncDecCase { 2, false, 2 },
    IncDecCase { 63, true, 64 },
    IncDecCase { 3, false, 2 }));

struct TypedCase
{
    const char* text;
    int expected;
};

void PrintTo (const TypedCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

struct LengthBoxTyping : LengthBoxFixture, ::testing::WithParamInterface<TypedCase> {};

TEST_P (LengthBoxTyping, TypedValuesAreCutToWholeLengthsInRangeAndNonNumbersIgnored)
{
    // Starting from 20 makes ignored input visible, because the value then stays at 20.
    setLength (20);
    type (*box.lengthSlider, GetParam().text);

    EXPECT_EQ (box.lengthSlider->getValue(), (double) GetParam().expected);
    EXPECT_EQ (first.sequencerLength.load(), GetParam().expected);
    EXPECT_EQ (valueLabel (*box.lengthSlider).getText(), juce::String (GetParam().expected)) << "the box shows what it took";
}

// Traces: "12.7" is cut to 12, not rounded. " 7x" keeps its leading 7 and "+9" gives 9. "70"
// clamps to the maximum 64. "1" and "-5" clamp up to the minimum 2. "abc", "", "-" and "." hold no
// number and leave 20.
INSTANTIATE_TEST_SUITE_P (Cases, LengthBoxTyping, ::testing::Values (
    TypedCase { "40", 40 },
    TypedCase { "12.7", 12 },
    TypedCase { " 7x", 7 },
    TypedCase { "+9", 9 },
    TypedCase { "70", 64 },
    TypedCase { "1", 2 },
    TypedCase { "-5", 2 },
    TypedCase { "abc", 20 },
    TypedCase { "", 20 },
    TypedCase { "-", 20 },
    TypedCase { ".", 20 }));

TEST_F (LengthBoxFixture, ClickLeavesTheLengthAndVerticalDragChangesItRelatively)
{
    auto& slider = *box.lengthSlider;
    // The centre of the 100 × 30 box set by the fixture.
    const juce::Point<float> middle (50.0f, 15.0f);

    // A press and release without movement must not jump the value to the mouse position, so the
    // length stays at the fixture's 32.
    slider.mouseDown (kwtest::mouseEvent (slider, middle));
    slider.mouseUp (kwtest::mouseEvent (slider, middle));
    EXPECT_EQ (slider.getValue(), 32.0);
    EXPECT_EQ (first.sequencerLength.load(), 32);

    slider.mouseDown (kwtest::mouseEvent (slider, middle));
    // Drags 10 px upwards from the point where the press began.
    slider.mouseDrag (kwtest::mouseEvent (slider, { 50.0f, 5.0f }, middle, true));
    // Read before mouseUp, so the check sees the value that the drag itself produced.
    const auto raised = slider.getValue();
    slider.mouseUp (kwtest::mouseEvent (slider, { 50.0f, 5.0f }, middle, true));

    EXPECT_GT (raised, 32.0) << "upwards raises the length";
    EXPECT_LT (raised, 40.0) << "relative to where the drag started, not to the mouse position";
    // The sequencer receives the dragged value as a whole number.
    EXPECT_EQ (first.sequencerLength.load(), (int) raised);
}

//==============================================================================
TEST (DensityControl, MaximumFollowsTheLengthAndCutsTheValueQuietly)
{
    KWDensityControlComponent control;
    auto& slider = *control.densitySlider;
    // A fresh control starts with maximum 32 and value 0.
    EXPECT_EQ (slider.getMaximum(), 32.0);
    EXPECT_EQ (slider.getValue(), 0.0);

    // Set quietly before the counter is attached, so the count covers only what setMaximum does.
    slider.setValue (20.0, juce::dontSendNotification);
    ValueCounter counter;
    slider.addListener (&counter);

    // Shrinking the maximum below the current value of 20 must cut the value to 16 without any
    // listener callback.
    control.setMaximum (16);
    EXPECT_TRUE (testing_support::runPendingMessages()); // an asynchronous notification would come by now
    EXPECT_EQ (slider.getValue(), 16.0);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 16.0);
    EXPECT_EQ (counter.calls, 0);

    control.setMaximum (48);
    EXPECT_EQ (slider.getValue(), 16.0) << "a larger maximum keeps the value";

    // A drag moves in whole steps, wherever the mouse stops.
    control.setSize (150, 46);
    const juce::Point<float> start (20.0f, 23.0f);
    // The drag ends on a fractional y, so the whole-number check below catches any value that does
    // not snap to the interval.
    slider.mouseDown (kwtest::mouseEvent (slider, start));
    slider.mouseDrag (kwtest::mouseEvent (slider, { 20.0f, 9.3f }, start, true));
    slider.mouseUp (kwtest::mouseEvent (slider, { 20.0f, 9.3f }, start, true));
    EXPECT_GT (slider.getValue(), 16.0);
    EXPECT_EQ (slider.getValue(), std::trunc (slider.getValue()));
    // Unlike setMaximum, a drag by the user does notify listeners.
    EXPECT_GT (counter.calls, 0);

    // The counter is a local, so it is detached before it goes out of scope.
    slider.removeListener (&counter);
}

TEST (DensityControl, RangeGivenAgainAfterTheParameterAttachmentWidenedIt)
{
    KWProcessor processor;
    KWDensityControlComponent control;
    // The narrow range is set before the attachment exists, so the attachment overwrites it.
    control.setMaximum (16);

    // The attachment binds the slider to the densityCounterAtt parameter and applies that
    // parameter's range, whose maximum here is 64.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.valueTreeState,
                                                                     KWIdentifiers::densityCounterAtt,
                                                                     *control.densitySlider);
    EXPECT_EQ (control.densitySlider->getMaximum(), 64.0) << "the attachment takes the parameter's range";

    // reapplyRange puts back the range last given to setMaximum, 16, over the one the attachment
    // applied.
    control.reapplyRange();
    EXPECT_EQ (control.densitySlider->getMaximum(), 16.0);

    // Typing still goes through the box's own reading, and on into the parameter.
    auto* parameter = processor.valueTreeState.getParameter (KWIdentifiers::densityCounterAtt);
    // "7.9" is cut to 7 rather than rounded to 8, and the value reaches the parameter as well.
    type (*control.densitySlider, "7.9");
    EXPECT_EQ (control.densitySlider->getValue(), 7.0);
    // convertFrom0to1 maps the parameter's normalised value back into its range, so this compares
    // in slider units.
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 7.0f, 1e-4f);

    // Text with no number leaves the value at 7.
    type (*control.densitySlider, "abc");
    EXPECT_EQ (control.densitySlider->getValue(), 7.0);

    // 40 lies above the reapplied maximum, so it clamps to 16 and not to the parameter's 64.
    type (*control.densitySlider, "40");
    EXPECT_EQ (control.densitySlider->getValue(), 16.0);
}

//==============================================================================
using Image = std::unique_ptr<juce::Drawable> KWResources::*;

// One row per side-control button: how to fetch it from the three components, its expected name
// and component ID, whether a click toggles it, and pointers to the KWResources members holding
// its normal, down and on images. A null down or on pointer means the button has no such image.
struct ButtonCase
{
    const char* name;
    std::function<juce::DrawableButton& (KWDensityControlComponent&, KWLockAndResetStepsButtons&, KWDisintegrationComponent&)> get;
    const char* componentID;
    bool toggles;
    Image normal, down, on;
};

void PrintTo (const ButtonCase& c, std::ostream* os) { *os << c.name << " " << c.componentID; }

struct SideControlButtons : ::testing::TestWithParam<ButtonCase> {};

TEST_P (SideControlButtons, CarryTheirNamesIDsImagesAndToggling)
{
    const auto& c = GetParam();
    // All three components are built for every case, so a single getter signature fits every
    // button.
    KWDensityControlComponent density;
    KWLockAndResetStepsButtons lockAndReset;
    KWDisintegrationComponent disintegration;
    auto& button = c.get (density, lockAndReset, disintegration);

    EXPECT_EQ (button.getName(), juce::String (c.name));
    EXPECT_EQ (button.getComponentID(), juce::String (c.componentID));
    EXPECT_EQ (button.getClickingTogglesState(), c.toggles);
    // Every button starts in the off state, whether it toggles or not.
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageFitted);
    EXPECT_TRUE (button.isVisible());

    // The button holds copies: compare what they cover.
    auto& r = KWResources::getInstance();
    // Compares drawable bounds through the member pointer on the resources singleton. A null image
    // in the button counts as a mismatch.
    const auto same = [&] (const juce::Drawable* shown, Image expected)
    {
        return shown != nullptr && shown->getDrawableBounds() == (r.*expected)->getDrawableBounds();
    };

    EXPECT_TRUE (same (button.getNormalImage(), c.normal));
    EXPECT_TRUE (same (button.getDownImage(), c.down != nullptr ? c.down : c.normal)) << "no down image: the normal one";
    EXPECT_TRUE (same (button.getOverImage(), c.normal)) << "no hover image";

    // Switching the toggle on quietly should swap the normal image for the on image when the
    // button has one.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (same (button.getNormalImage(), c.on != nullptr ? c.on : c.normal));

    // Only buttons with an on image are checked for a transparent on-background, so that the image
    // alone shows the on state.
    if (c.on != nullptr)
    {
        EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colours::transparentBlack);
    }
}

// Both reset buttons and the random-density button have a down image and do not toggle. Lock
// steps, disintegration and grow toggle and use an on image instead.
INSTANTIATE_TEST_SUITE_P (Cases, SideControlButtons, ::testing::Values (
    ButtonCase { "resetButton", [] (auto& d, auto&, auto&) -> juce::DrawableButton& { return *d.resetButton; },
                 "", false, &KWResources::ResetDensityOff_svg, &KWResources::ResetDensityOn_svg, nullptr },
    ButtonCase { "randomDensityButton", [] (auto& d, auto&, auto&) -> juce::DrawableButton& { return *d.randomDensityButton; },
                 "Density_Random", false, &KWResources::denstiyIcon_svg, &KWResources::denstiyIconOn_svg, nullptr },
    ButtonCase { "lockStepsButton", [] (auto&, auto& l, auto&) -> juce::DrawableButton& { return *l.lockStepsButton; },
                 "Lock Steps", true, &KWResources::Key_off_svg, nullptr, &KWResources::Key_on_svg },
    ButtonCase { "resetStepsButtons", [] (auto&, auto& l, auto&) -> juce::DrawableButton& { return *l.resetStepsButton; },
                 "Reset Steps", false, &KWResources::ResetDotsOff_svg, &KWResources::ResetDotsON_svg, nullptr },
    ButtonCase { "disintegrationButton", [] (auto&, auto&, auto& g) -> juce::DrawableButton& { return *g.disintegrationButton; },
                 "Disintegration", true, &KWResources::Dis_Off_svg, nullptr, &KWResources::Dis_On_svg },
    ButtonCase { "disintegrationButton", [] (auto&, auto&, auto& g) -> juce::DrawableButton& { return *g.growButton; },
                 "Grow", true, &KWResources::Grow_Off_svg, nullptr, &KWResources::Grow_On_svg }));

TEST (SideControls, DensityCounterIsAWholeNumberBarDrawnAsAValueBox)
{
    KWDensityControlComponent control;
    auto& slider = *control.densitySlider;
    EXPECT_EQ (slider.getComponentID(), "Density_Counter");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (slider.getInterval(), 1.0);
    // A click must not jump the value to the mouse position.
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
    // The counter uses the control's own look, in its non-compact form with symbol mode off.
    EXPECT_EQ (&slider.getLookAndFeel(), &control.densityLaf);
    EXPECT_FALSE (control.densityLaf.compact);
    EXPECT_FALSE (control.densityLaf.symbolMode);
}

//==============================================================================
struct LayoutCase
{
    const char* what;
    std::function<juce::Component* (KWDensityControlComponent&, KWLockAndResetStepsButtons&, KWDisintegrationComponent&, KWSliderBox&)> get;
    juce::Rectangle<int> bounds;
    int edgeIndent;   // -1: not a drawable button
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.what; }

struct SideControlLayout : ::testing::TestWithParam<LayoutCase> {};

// Each control at the size it takes in a 1024 × 768 editor: 150 × 46 (the length box 100 × 30).
TEST_P (SideControlLayout, PlacesItsChildrenAtFractionsOfItsSize)
{
    // A processor is needed only because the length box must point at a sequencer.
    KWProcessor processor;
    KWDensityControlComponent density;
    KWLockAndResetStepsButtons lockAndReset;
    KWDisintegrationComponent disintegration;
    KWSliderBox lengthBox (&processor.firstSequencer);

    // The three side components get the 150 × 46 size named above, and the length box gets its own
    // 100 × 30.
    for (auto* c : std::initializer_list<juce::Component*> { &density, &lockAndReset, &disintegration })
        c->setSize (150, 46);

    lengthBox.setSize (100, 30);

    auto* child = GetParam().get (density, lockAndReset, disintegration, lengthBox);
    EXPECT_EQ (child->getBounds(), GetParam().bounds);

    // Only drawable buttons have an edge indent, so for other children the -1 in the table is
    // never read.
    if (auto* button = dynamic_cast<juce::DrawableButton*> (child))
    {
        EXPECT_EQ (button->getEdgeIndent(), GetParam().edgeIndent);
    }
}

// For a 150 × 46 control, the two disintegration halves are 75 px wide, at x 0 and x 75. Reset
// steps starts at 76 and leaves 3 px above and below (3 + 40 + 3 = 46). The length box's buttons
// each take 25 px, a quarter of its 100 px width, one at each end.
INSTANTIATE_TEST_SUITE_P (Cases, SideControlLayout, ::testing::Values (
    LayoutCase { "random density", [] (auto& d, auto&, auto&, auto&) -> juce::Component* { return d.randomDensityButton.get(); }, { 7, 0, 37, 46 }, 10 },
    LayoutCase { "density counter", [] (auto& d, auto&, auto&, auto&) -> juce::Component* { return d.densitySlider.get(); }, { 36, 0, 52, 46 }, -1 },
    LayoutCase { "density reset", [] (auto& d, auto&, auto&, auto&) -> juce::Component* { return d.resetButton.get(); }, { 106, 3, 39, 40 }, 18 },
    LayoutCase { "lock steps", [] (auto&, auto& l, auto&, auto&) -> juce::Component* { return l.lockStepsButton.get(); }, { 0, 0, 75, 46 }, 18 },
    LayoutCase { "reset steps", [] (auto&, auto& l, auto&, auto&) -> juce::Component* { return l.resetStepsButton.get(); }, { 76, 3, 69, 40 }, 23 },
    LayoutCase { "disintegrate", [] (auto&, auto&, auto& g, auto&) -> juce::Component* { return g.disintegrationButton.get(); }, { 0, 0, 75, 46 }, 16 },
    LayoutCase { "grow", [] (auto&, auto&, auto& g, auto&) -> juce::Component* { return g.growButton.get(); }, { 75, 0, 75, 46 }, 16 },
    LayoutCase { "length slider", [] (auto&, auto&, auto&, auto& b) -> juce::Component* { return b.lengthSlider.get(); }, { 0, 0, 100, 30 }, -1 },
    LayoutCase { "increment", [] (auto&, auto&, auto&, auto& b) -> juce::Component* { return b.incButton.get(); }, { 75, 0, 25, 30 }, -1 },
    LayoutCase { "decrement", [] (auto&, auto&, auto&, auto& b) -> juce::Component* { return b.decButton.get(); }, { 0, 0, 25, 30 }, -1 }));

TEST (SideControls, LengthBoxButtonsLieOverTheEndsOfTheSlider)
{
    KWProcessor processor;
    KWSliderBox box (&processor.firstSequencer);
    EXPECT_EQ (box.incButton->getName(), "inc");
    EXPECT_EQ (box.decButton->getName(), "dec");
    EXPECT_TRUE (box.incButton->getButtonText().isEmpty());
    // A higher child index puts the button in front of the slider, so the buttons cover the
    // slider's ends and take clicks there.
    EXPECT_GT (box.getIndexOfChildComponent (box.incButton.get()), box.getIndexOfChildComponent (box.lengthSlider.get()));
    EXPECT_GT (box.getIndexOfChildComponent (box.decButton.get()), box.getIndexOfChildComponent (box.lengthSlider.get()));
    // The box starts at length 32 with a range of 2 to 64, the limits that the step and typing
    // tests rely on.
    EXPECT_EQ (box.lengthSlider->getValue(), 32.0);
    EXPECT_EQ (box.lengthSlider->getMinimum(), 2.0);
    EXPECT_EQ (box.lengthSlider->getMaximum(), 64.0);
    EXPECT_EQ (&box.lengthSlider->getLookAndFeel(), &box.boxSliderLaf);
    EXPECT_EQ (&box.incButton->getLookAndFeel(), &box.incDecLaf);
    EXPECT_EQ (&box.decButton->getLookAndFeel(), &box.incDecLaf);
}

TEST (SideControls, GreyPartsAreDrawnWhereTheyBelong)
{
    // Compared exactly, with no tolerance, in both snapshots.
    const juce::Colour grey (0xff32373d);

    KWDisintegrationComponent disintegration;
    disintegration.setSize (200, 40);
    // The snapshot includes children and uses scale 1, so pixel coordinates match component
    // coordinates.
    auto image = disintegration.createComponentSnapshot (disintegration.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (99, 20), grey) << "the divider, 1.5 % of the width, in the middle";
    // Four pixels to the left of the divider is no longer grey, so the divider is narrow: 1.5 % of
    // 200 px is 3 px.
    EXPECT_NE (image.getPixelAt (95, 20), grey);

    KWDensityControlComponent density;
    density.setSize (150, 46);
    image = density.createComponentSnapshot (density.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (108, 23), grey) << "the right end of the pill from 71 % of the width";
    // x 100 is about 67 % of 150, before the pill's grey part starts at 71 % (106.5 px).
    EXPECT_NE (image.getPixelAt (100, 23), grey);
}
