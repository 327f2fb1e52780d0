/*
 * Tests CompactSlider, a control bound to one parameter of the processor's value tree state that
 * draws a label and value text in a top band and places a horizontal slider below it. The fixture
 * builds a density control whose onUserEdit records the parameter's value at the moment of the
 * call, so tests can check that each user edit is reported before the value moves. Input is sent
 * to the outer control or to the inner slider, which ControlsTestAccess exposes, as synthetic
 * mouse, wheel and key events. The parameter is watched through realValue and ParameterLog, and a
 * WheelCatcher parent counts the wheel events that bubble up unused.
 */
#include "Controls/CompactSlider.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include "ControlsTestAccess.h"
#include "ControlTestSupport.h"
#include "LookTestImages.h"

#include <gtest/gtest.h>

using ControlTestSupport::mouseAt;
using ControlTestSupport::ParameterLog;
using ControlTestSupport::realValue;
using ControlTestSupport::setRealValue;
using ControlTestSupport::wheel;

namespace
{
struct CompactSliderTest : ::testing::Test
{
    // The processor owns the parameter tree; state and density refer into it, so the processor
    // must be declared first to be built before them.
    Mivo1AudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameterTree();
    // Dereferenced without a check, so the density id must exist in the processor's layout.
    juce::RangedAudioParameter& density = *state.getParameter (ParameterIds::density);

    // A density control 100 x 24 whose onUserEdit records the parameter value it saw.
    std::unique_ptr<CompactSlider> makeDensity()
    {
        auto control = std::make_unique<CompactSlider> (state, ParameterIds::density, "Density", "");
        control->setBounds (0, 0, 100, 24);
        // realValue is read inside the callback, so each entry is the parameter value at the
        // moment the control reported the edit.
        control->onUserEdit = [this] { editsSawValue.push_back (realValue (density)); };
        return control;
    }

    // Filled by every control made with makeDensity; tests that build several controls clear it
    // between cases.
    std::vector<float> editsSawValue;
};

// Records the wheel events that reach it, as the editor behind a control would receive them.
struct WheelCatcher : juce::Component
{
    // Only counts and does not forward, so the count is exactly the number of events that reached
    // this parent.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEvents; }
    int wheelEvents = 0;
};

// Calls only the control's own paint, so the child slider is not drawn into this image.
juce::Image paintControl (CompactSlider& control)
{
    return LookTestImages::paint (control.getWidth(), control.getHeight(),
                                  [&] (juce::Graphics& g) { control.paint (g); });
}
}

// Range, step and default come from the parameter: density spans 0 to 1 with step 0.001 and
// default 0.5. The label feeds the title, name and description of both the control and its slider.
TEST_F (CompactSliderTest, TakesRangeDefaultAndTextsFromTheParameter)
{
    const auto control = makeDensity();
    auto& slider = ControlsTestAccess::getSlider (*control);

    EXPECT_EQ (control->getTooltip(), "Density.") << "the label stands in for an empty tooltip";
    EXPECT_EQ (control->getDescription(), "Density.");
    EXPECT_EQ (control->getTitle(), "Density");
    EXPECT_EQ (slider.getTooltip(), "Density.");
    EXPECT_EQ (slider.getDescription(), "Density.");
    EXPECT_EQ (slider.getTitle(), "Density");
    EXPECT_EQ (slider.getName(), "Density");

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 1.0);
    EXPECT_NEAR (slider.getInterval(), 0.001, 1e-9);
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR (slider.getDoubleClickReturnValue(), 0.5, 1e-6);
    EXPECT_NEAR (slider.getValue(), 0.5, 1e-6);
    EXPECT_TRUE (slider.isVisible());
    EXPECT_EQ (slider.getParentComponent(), control.get());

    // A non-empty tooltip argument is used as given instead of the label.
    CompactSlider decay (state, ParameterIds::decay, "Decay", "Note length.");
    EXPECT_EQ (decay.getTooltip(), "Note length.");
    EXPECT_NEAR (ControlsTestAccess::getSlider (decay).getDoubleClickReturnValue(), 0.32, 1e-6)
        << "the default in seconds, not normalised";
}

TEST_F (CompactSliderTest, TheSliderFillsTheControlBelowTheLabelBand)
{
    // The label band is the top 12 pixels. A 24-high control gives the slider y 12 and height 12,
    // and a 13-high control leaves it 1 pixel. A height of 12 or less, or a zero width, gives
    // empty bounds. The bounds are relative to the control, so the offset (5, 7) does not move
    // them.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 0, 0, 100, 24 }, { 0, 12, 100, 12 } },
        { { 5, 7, 100, 13 }, { 0, 12, 100, 1 } },
        { { 0, 0, 100, 12 }, {} },
        { { 0, 0, 100, 10 }, {} },
        { { 0, 0, 0, 24 }, {} },
    };

    for (const auto& [bounds, expected] : cases)
    {
        CompactSlider control (state, ParameterIds::density, "Density", "");
        control.setBounds (bounds);
        EXPECT_EQ (ControlsTestAccess::getSlider (control).getBounds(), expected) << bounds.toString();
    }
}

TEST_F (CompactSliderTest, FollowsTheParameterAndWritesIt)
{
    const auto control = makeDensity();

    // A parameter change reaches the slider without any call on the control.
    setRealValue (density, 0.25f);
    EXPECT_NEAR (ControlsTestAccess::getSlider (*control).getValue(), 0.25, 1e-6);

    // Synchronous notification, so the parameter is already written when the next line reads it.
    ControlsTestAccess::getSlider (*control).setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (realValue (density), 0.75f, 1e-6f);
    EXPECT_TRUE (editsSawValue.empty()) << "a change from code is no user edit";
}

TEST_F (CompactSliderTest, ArrowKeysStepByOneIntervalAfterReportingTheEdit)
{
    struct Case
    {
        juce::KeyPress key;
        bool handled;
        int edits;
        double expected;
        const char* what;
    };

    // Plain arrows move one interval (0.001) from 0.5. Modified arrows and other keys are left
    // unhandled with no edit. Page up and down, home and end are reported as an edit, yet the
    // slider returns false and leaves the value.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::rightKey), true, 1, 0.501, "right" },
        { juce::KeyPress (juce::KeyPress::upKey), true, 1, 0.501, "up" },
        { juce::KeyPress (juce::KeyPress::leftKey), true, 1, 0.499, "left" },
        { juce::KeyPress (juce::KeyPress::downKey), true, 1, 0.499, "down" },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), false, 0, 0.5, "shift" },
        { juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier, 0), false, 0, 0.5, "ctrl" },
        { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0), false, 0, 0.5, "alt" },
        { juce::KeyPress (juce::KeyPress::pageUpKey), false, 1, 0.5, "page up" },
        { juce::KeyPress (juce::KeyPress::pageDownKey), false, 1, 0.5, "page down" },
        { juce::KeyPress (juce::KeyPress::homeKey), false, 1, 0.5, "home" },
        { juce::KeyPress (juce::KeyPress::endKey), false, 1, 0.5, "end" },
        { juce::KeyPress ('a'), false, 0, 0.5, "another key" },
    };

    for (const auto& c : cases)
    {
        // Reset before each control is built, so every case starts at 0.5 with nothing recorded.
        setRealValue (density, 0.5f);
        editsSawValue.clear();
        const auto control = makeDensity();

        EXPECT_EQ (ControlsTestAccess::getSlider (*control).keyPressed (c.key), c.handled) << c.what;
        EXPECT_NEAR (realValue (density), c.expected, 1e-6) << c.what;
        // An assert, so the first entry is read only after the edit count matched.
        ASSERT_EQ ((int) editsSawValue.size(), c.edits) << c.what;

        if (c.edits > 0)
        {
            EXPECT_NEAR (editsSawValue[0], 0.5f, 1e-6f) << c.what << ": reported before the value moved";
        }
    }
}

// At the top of the range the right arrow is still handled, but the value stays at 1.
TEST_F (CompactSliderTest, ArrowKeysStopAtTheEndsOfTheRange)
{
    setRealValue (density, 1.0f);
    const auto control = makeDensity();

    EXPECT_TRUE (ControlsTestAccess::getSlider (*control).keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (realValue (density), 1.0f);
}

// With interval 0 a step is 1% of the range: -5 to 15 spans 20, so a step is 0.2. So 1 becomes
// 1.2, and two down steps give 0.8. The slider is used alone here, with no parameter or
// onUserEdit.
TEST (CompactSliderKeys, WithoutIntervalAStepIsOnePercentOfTheRange)
{
    CompactSlider::EditAwareSlider slider;
    slider.setRange (-5.0, 15.0, 0.0);
    slider.setValue (1.0);

    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.2);
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.8);
}

TEST_F (CompactSliderTest, DoubleClickAnywhereReturnsToTheDefaultAfterReportingTheEdit)
{
    const auto control = makeDensity();
    auto& slider = ControlsTestAccess::getSlider (*control);

    // One point in the control's label band and one in the slider's own coordinates; both must
    // behave the same.
    const std::pair<juce::Component*, juce::Point<int>> places[] = { { control.get(), { 50, 5 } },
                                                                     { &slider, { 50, 6 } } };

    for (const auto& [component, position] : places)
    {
        setRealValue (density, 0.2f);
        editsSawValue.clear();
        // The default must arrive as one gesture with a single value write between begin and end.
        ParameterLog log (density);

        component->mouseDoubleClick (mouseAt (*component, position, juce::ModifierKeys::leftButtonModifier, 2));

        EXPECT_NEAR (realValue (density), 0.5f, 1e-6f) << component->getName();
        ASSERT_FALSE (editsSawValue.empty());
        EXPECT_NEAR (editsSawValue[0], 0.2f, 1e-6f) << "reported before the value moved";
        EXPECT_EQ (log.joined(), "begin, value 0.5, end");
    }
}

// Alt-click on the slider resets the value to the default 0.5 between mouseDown and mouseUp, and
// the single reported edit still sees the old 0.2.
TEST_F (CompactSliderTest, AltClickReturnsToTheDefaultAsOneReportedEdit)
{
    setRealValue (density, 0.2f);
    const auto control = makeDensity();
    auto& slider = ControlsTestAccess::getSlider (*control);

    slider.mouseDown (mouseAt (slider, juce::Point<int> (10, 6),
                               juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    slider.mouseUp (mouseAt (slider, juce::Point<int> (10, 6), juce::ModifierKeys::altModifier));

    EXPECT_NEAR (realValue (density), 0.5f, 1e-6f);
    ASSERT_EQ (editsSawValue.size(), 1u) << "the slider's drag start reports it";
    EXPECT_NEAR (editsSawValue[0], 0.2f, 1e-6f);
}

TEST_F (CompactSliderTest, DraggingTheLabelBandDrivesTheSlider)
{
    setRealValue (density, 0.0f);
    const auto control = makeDensity();
    auto& slider = ControlsTestAccess::getSlider (*control);
    ParameterLog log (density);

    // The slider sits at x 0 in the control, so slider positions are also x positions in the label
    // band and press the band at the matching value.
    const auto x0 = (float) slider.getPositionOfValue (0.3);
    const auto x1 = (float) slider.getPositionOfValue (0.7);

    control->mouseDown (mouseAt (*control, juce::Point<float> (x0, 4.0f)));
    ASSERT_EQ (editsSawValue.size(), 1u);
    EXPECT_EQ (editsSawValue[0], 0.0f) << "the drag start is reported before the value moves";
    // The control is 100 pixels wide for a range of 1, so one pixel is worth about 0.01; the
    // tolerance allows for that rounding.
    EXPECT_NEAR (realValue (density), 0.3f, 0.011f);

    control->mouseDrag (mouseAt (*control, juce::Point<float> (x1, 4.0f)));
    EXPECT_NEAR (realValue (density), 0.7f, 0.011f);

    // Only the first and last log entries are fixed; the number of value writes in between is not.
    control->mouseUp (mouseAt (*control, juce::Point<float> (x1, 4.0f), juce::ModifierKeys()));
    EXPECT_EQ (log.events[0], "begin");
    EXPECT_EQ (log.events[log.events.size() - 1], "end");
    // The whole press, drag and release counts as one reported edit.
    EXPECT_EQ (editsSawValue.size(), 1u);
}

TEST_F (CompactSliderTest, WheelOnEitherPartMovesTheValueAndReportsOnce)
{
    WheelCatcher parent;
    const auto control = makeDensity();
    parent.addAndMakeVisible (*control);
    auto& slider = ControlsTestAccess::getSlider (*control);

    setRealValue (density, 0.5f);
    // A positive wheel delta raises the value and a negative one lowers it; both parts record two
    // edits per wheel move, the first seeing 0.5.
    control->mouseWheelMove (mouseAt (*control, juce::Point<int> (50, 5), juce::ModifierKeys()), wheel (0.5f));
    EXPECT_GT (realValue (density), 0.5f);
    EXPECT_EQ (editsSawValue.size(), 2u) << "onUserEdit, then the slider's drag start";
    EXPECT_NEAR (editsSawValue[0], 0.5f, 1e-6f);

    editsSawValue.clear();
    setRealValue (density, 0.5f);
    slider.mouseWheelMove (mouseAt (slider, juce::Point<int> (50, 6), juce::ModifierKeys()), wheel (-0.5f));
    EXPECT_LT (realValue (density), 0.5f);
    EXPECT_EQ (editsSawValue.size(), 2u);
    EXPECT_EQ (parent.wheelEvents, 0) << "a used event stays with the control";
}

TEST_F (CompactSliderTest, AnUnusedWheelEventGoesToTheParentOnce)
{
    WheelCatcher parent;
    const auto control = makeDensity();
    parent.addAndMakeVisible (*control);
    auto& slider = ControlsTestAccess::getSlider (*control);
    // With the slider's wheel turned off the value cannot move, so every wheel event is unused.
    slider.setScrollWheelEnabled (false);

    control->mouseWheelMove (mouseAt (*control, juce::Point<int> (50, 5), juce::ModifierKeys()), wheel (0.5f));
    // A wheel on the control is reported once and reaches the parent exactly once.
    EXPECT_EQ (parent.wheelEvents, 1);
    EXPECT_EQ (editsSawValue.size(), 1u);

    slider.mouseWheelMove (mouseAt (slider, juce::Point<int> (50, 6), juce::ModifierKeys()), wheel (0.5f));
    EXPECT_EQ (parent.wheelEvents, 2);
    EXPECT_EQ (editsSawValue.size(), 2u) << "not reported a second time on the way up";

    EXPECT_NEAR (realValue (density), 0.5f, 1e-6f);
}

// Double clicks and wheel moves on both parts still call onUserEdit, four calls in all, but move
// nothing; each wheel event goes to the parent.
TEST_F (CompactSliderTest, ADisabledControlReportsButDoesNotMove)
{
    WheelCatcher parent;
    const auto control = makeDensity();
    parent.addAndMakeVisible (*control);
    auto& slider = ControlsTestAccess::getSlider (*control);
    setRealValue (density, 0.2f);
    control->setEnabled (false);

    control->mouseDoubleClick (mouseAt (*control, juce::Point<int> (50, 5), juce::ModifierKeys::leftButtonModifier, 2));
    slider.mouseDoubleClick (mouseAt (slider, juce::Point<int> (50, 6), juce::ModifierKeys::leftButtonModifier, 2));
    control->mouseWheelMove (mouseAt (*control, juce::Point<int> (50, 5), juce::ModifierKeys()), wheel (0.5f));
    slider.mouseWheelMove (mouseAt (slider, juce::Point<int> (50, 6), juce::ModifierKeys()), wheel (0.5f));

    EXPECT_EQ (editsSawValue.size(), 4u);
    EXPECT_EQ (parent.wheelEvents, 2);

    // A drag on the disabled control's band neither reports nor moves the value.
    control->mouseDown (mouseAt (*control, juce::Point<int> (90, 5)));
    control->mouseDrag (mouseAt (*control, juce::Point<int> (95, 5)));
    control->mouseUp (mouseAt (*control, juce::Point<int> (95, 5), juce::ModifierKeys()));

    EXPECT_NEAR (realValue (density), 0.2f, 1e-6f);
    EXPECT_EQ (editsSawValue.size(), 4u);
}

TEST_F (CompactSliderTest, ResizeCursorOnlyWhileEnabled)
{
    juce::Component parent;
    const auto control = makeDensity();
    parent.addAndMakeVisible (*control);
    const juce::MouseCursor resize (juce::MouseCursor::LeftRightResizeCursor);
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor);

    EXPECT_TRUE (control->getMouseCursor() == resize);
    EXPECT_TRUE (ControlsTestAccess::getSlider (*control).getMouseCursor() == resize);

    // Disabling the parent disables both parts, and each falls back to the normal cursor.
    parent.setEnabled (false);
    EXPECT_TRUE (control->getMouseCursor() == normal);
    EXPECT_TRUE (ControlsTestAccess::getSlider (*control).getMouseCursor() == normal);
}

TEST_F (CompactSliderTest, PaintsLabelLeftAndValueTextRight)
{
    const auto& palette = getThemePalette();
    setRealValue (density, 0.25f);
    const auto control = makeDensity();

    // Expected image: the label on the left and the value text on the right, both in the 11-pixel
    // band, in an 11-point mono font and textSecondary. The value text comes from the parameter's
    // getText with a maximum length of 10.
    const auto expected = LookTestImages::paint (
        100, 24,
        [&] (juce::Graphics& g)
        {
            g.setColour (palette.textSecondary);
            g.setFont (getMonoFont (11.0f, false));
            g.drawText ("Density", juce::Rectangle<float> (0, 0, 100, 11), juce::Justification::centredLeft, true);
            g.drawText (density.getText (density.getValue(), 10), juce::Rectangle<float> (0, 0, 100, 11),
                        juce::Justification::centredRight, true);
        });

    auto image = paintControl (*control);
    EXPECT_TRUE (LookTestImages::samePixels (image, expected));
    EXPECT_EQ (LookTestImages::litBounds (image).getBottom() <= 11, true) << "the slider paints itself";
    // The right 40 pixels of the band must hold lit pixels, which come from the value text.
    EXPECT_GT (LookTestImages::litBounds (image.getClippedImage ({ 60, 0, 40, 11 })).getWidth(), 0)
        << "value text on the right";

    control->setEnabled (false);
    image = paintControl (*control);
    // Disabled, the texts are expected in textDisabled instead.
    ControlTestSupport::expectDrawnIn (image, image.getBounds(), palette.textDisabled);
}

TEST_F (CompactSliderTest, AShortControlPaintsItsTextsInItsHeight)
{
    const auto control = makeDensity();
    // At height 10, below the 12-pixel band, the texts still paint while the slider's bounds
    // become empty.
    control->setSize (100, 10);
    const auto image = paintControl (*control);

    EXPECT_FALSE (LookTestImages::litBounds (image).isEmpty());
    EXPECT_TRUE (ControlsTestAccess::getSlider (*control).getBounds().isEmpty());
}

TEST_F (CompactSliderTest, AnUnknownParameterLeavesAnUnboundSlider)
{
    CompactSlider control (state, "nonsense", "Density", "");
    control.setBounds (0, 0, 100, 24);

    // With an unknown id the control has no parameter and the slider's double-click value is 0.
    EXPECT_EQ (control.getParameter(), nullptr);
    EXPECT_EQ (ControlsTestAccess::getSlider (control).getDoubleClickReturnValue(), 0.0);

    const auto image = paintControl (control);
    EXPECT_FALSE (LookTestImages::litBounds (image).isEmpty()) << "the label";
    EXPECT_TRUE (LookTestImages::litBounds (image.getClippedImage ({ 60, 0, 40, 11 })).isEmpty()) << "no value text";

    // Synchronous notification would write any attached parameter at once, so density staying at
    // 0.5 shows that the slider is bound to nothing.
    ControlsTestAccess::getSlider (control).setValue (5.0, juce::sendNotificationSync);
    EXPECT_NEAR (realValue (density), 0.5f, 1e-6f);
}

// JUCE's slider refuses keyboard focus by default: a click then leaves the arrow keys with nothing to move. A click
// anywhere on the control focuses its slider, the control's default focus target.
TEST_F (CompactSliderTest, TheSliderTakesKeyboardFocusForTheWholeControl)
{
    const auto control = makeDensity();
    auto& slider = ControlsTestAccess::getSlider (*control);

    EXPECT_TRUE (slider.getWantsKeyboardFocus());
    EXPECT_FALSE (control->getWantsKeyboardFocus()) << "the control passes focus on to its slider";

    // The traverser, not the control's own focus flag, sends focus to the slider when focus enters
    // the control.
    const auto traverser = control->createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    EXPECT_EQ (traverser->getDefaultComponent (control.get()), &slider);
}
