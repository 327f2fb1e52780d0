/*
 * Checks OptionStrip, a row of up to four square option cells tied to one choice parameter in the
 * processor's parameter tree. The tests cover layout, hit testing, following the parameter
 * (including changes made on another thread), mouse and keyboard commits, tooltips, accessibility,
 * painting and the waveform glyphs. The strip keeps three separate indices. The value index
 * follows the parameter. The selected index moves when a cell is pressed or focus is gained. The
 * pressed index lasts only from press to release. A write happens only when a press and its
 * release land on the same cell, or when a key or accessibility action commits a choice. The
 * fixture works on a real processor, and ParameterLog records the begin, value and end of each
 * gesture so tests can check that a write is one complete gesture.
 */
#include "Controls/OptionStrip.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include "ControlsTestAccess.h"
#include "ControlTestSupport.h"
#include "LookTestImages.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using ControlTestSupport::expectDrawnIn;
using ControlTestSupport::mouseAt;
using ControlTestSupport::ParameterLog;
using ControlTestSupport::realValue;
using ControlTestSupport::setRealValue;

namespace
{
struct OptionStripTest : ::testing::Test
{
    Mivo1AudioProcessor processor;
    // Declared after `processor`, so the processor already exists when this reference is bound.
    juce::AudioProcessorValueTreeState& state = processor.getParameterTree();

    // Dereferences the looked-up pointer directly. Tests pass only IDs from ParameterIds here.
    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }

    // A division strip, 100 wide with a 30-pixel cell area below its title band.
    std::unique_ptr<OptionStrip> makeDivisionStrip()
    {
        auto strip =
            std::make_unique<OptionStrip> (state, ParameterIds::division, OptionStripKind::division, "Division", false);
        // 42 high gives a 12-pixel title band and 30 pixels of cell area. That makes four 23-pixel
        // cells at y 12 and x 1, 26, 51 and 76.
        strip->setBounds (0, 0, 100, 42);
        return strip;
    }

    static juce::Point<int> centreOf (const OptionStrip& strip, int cell)
    {
        return ControlsTestAccess::getCell (strip, cell).getCentre();
    }

    static void click (OptionStrip& strip, juce::Point<int> down, juce::Point<int> up)
    {
        strip.mouseDown (mouseAt (strip, down));
        // The release carries no button flags, as a real mouse-up reports.
        strip.mouseUp (mouseAt (strip, up, juce::ModifierKeys()));
    }

    static juce::Image paintStrip (OptionStrip& strip)
    {
        return LookTestImages::paint (strip.getWidth(), strip.getHeight(),
                                      [&] (juce::Graphics& g) { strip.paint (g); });
    }
};

// Samples a 3x3 block around the point, clipped to the image, so an antialiased line passing
// within a pixel still counts. A point is lit when its most opaque pixel has an alpha above 0x60.
bool isLit (const juce::Image& image, juce::Point<float> point)
{
    const auto area = juce::Rectangle<int> (juce::roundToInt (point.x) - 1, juce::roundToInt (point.y) - 1, 3, 3)
                          .getIntersection (image.getBounds());
    return LookTestImages::mostOpaquePixel (image, area).getAlpha() > 0x60;
}
}

TEST_F (OptionStripTest, CellsAreSquaresTwoPixelsApartCentredAtTheTopOfTheirArea)
{
    struct Case
    {
        OptionStripKind kind;
        bool compact;
        int width, height;
        int cellY, side;
        std::vector<int> xs;
    };

    // First case: (100 - 3*2) / 4 gives a side of 23, the row is 4*23 + 6 = 98 wide, and centring
    // it gives x 1, 26, 51, 76. Compact feel at 60x12 has no title band, so the side is capped by
    // the height at 12. Three cells take 40 pixels, centred at 10. Waveform at 100x20 has 8 pixels
    // below the band, so 4*8 + 6 = 38 pixels start at 31. At width 3 the side stays 1, and the
    // 10-pixel row centres to x -3, so cells spill past both edges.
    const Case cases[] = {
        { OptionStripKind::division, false, 100, 42, 12, 23, { 1, 26, 51, 76 } },
        { OptionStripKind::feel, true, 60, 12, 0, 12, { 10, 24, 38 } },
        { OptionStripKind::waveform, false, 100, 20, 12, 8, { 31, 41, 51, 61 } },
        { OptionStripKind::division, true, 3, 10, 0, 1, { -3, 0, 3, 6 } },
    };

    for (const auto& c : cases)
    {
        OptionStrip strip (state, ParameterIds::division, c.kind, "T", c.compact);
        strip.setBounds (0, 0, c.width, c.height);

        for (int i = 0; i < 4; ++i)
        {
            // Feel has only three options, so its fourth cell must be an empty rectangle.
            const auto expected = i < (int) c.xs.size()
                                      ? juce::Rectangle<int> (c.xs[(size_t) i], c.cellY, c.side, c.side)
                                      : juce::Rectangle<int>();
            EXPECT_EQ (ControlsTestAccess::getCell (strip, i), expected) << c.width << "x" << c.height << " cell " << i;
        }
    }

    // Heights of 12 and 5 leave nothing below the 12-pixel title band in non-compact mode, so
    // every cell collapses to empty.
    for (const auto height : { 12, 5 })
    {
        OptionStrip strip (state, ParameterIds::division, OptionStripKind::division, "T", false);
        strip.setBounds (0, 0, 100, height);

        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (ControlsTestAccess::getCell (strip, i).isEmpty())
                << "no room below the title band, height " << height;
    }
}

TEST_F (OptionStripTest, CellAtFindsTheCellUnderAPoint)
{
    const auto strip = makeDivisionStrip();

    // Cell 0 covers x 1 to 23 and y 12 to 34, and (23, 34) is its last pixel. x 24 and 25 form the
    // gap before cell 1, and y 35 is below the 23-pixel squares.
    EXPECT_EQ (strip->cellAt ({ 1, 12 }), 0);
    EXPECT_EQ (strip->cellAt ({ 23, 34 }), 0);
    EXPECT_EQ (strip->cellAt ({ 24, 20 }), -1) << "gap between cells";
    EXPECT_EQ (strip->cellAt ({ 26, 20 }), 1);
    EXPECT_EQ (strip->cellAt ({ 98, 20 }), 3);
    EXPECT_EQ (strip->cellAt ({ 50, 5 }), -1) << "title band";
    EXPECT_EQ (strip->cellAt ({ 50, 35 }), -1) << "below the square cells";
}

TEST_F (OptionStripTest, FollowsTheParameterButKeepsItsSelectionUntilFocused)
{
    auto& division = parameter (ParameterIds::division);
    const auto strip = makeDivisionStrip();

    // Both indices start at the parameter's default, 2.
    EXPECT_EQ (ControlsTestAccess::getValueIndex (*strip), 2) << "the parameter's default";
    EXPECT_EQ (ControlsTestAccess::getSelectedIndex (*strip), 2);

    // Changing the parameter moves the value index but leaves the selection alone. Only gaining
    // focus copies the value into the selection.
    setRealValue (division, 3.0f);
    EXPECT_EQ (ControlsTestAccess::getValueIndex (*strip), 3);
    EXPECT_EQ (ControlsTestAccess::getSelectedIndex (*strip), 2);

    strip->focusGained (juce::Component::focusChangedDirectly);
    EXPECT_EQ (ControlsTestAccess::getSelectedIndex (*strip), 3);

    setRealValue (division, 0.0f);
    EXPECT_EQ (ControlsTestAccess::getValueIndex (*strip), 0);
}

TEST_F (OptionStripTest, AChangeFromAnotherThreadArrivesOnTheMessageThread)
{
    auto& oscillator = parameter (ParameterIds::oscillator);
    OptionStrip strip (state, ParameterIds::oscillator, OptionStripKind::waveform, "Oscillator", false);

    // The write happens on a worker thread that has finished before the check. The strip still
    // shows 0 because it only updates on the message thread, which pumpMessagesUntil then runs
    // until index 3 arrives.
    std::thread ([&] { setRealValue (oscillator, 3.0f); }).join();
    EXPECT_EQ (ControlsTestAccess::getValueIndex (strip), 0) << "not touched off the message thread";

    EXPECT_TRUE (pumpMessagesUntil ([&] { return ControlsTestAccess::getValueIndex (strip) == 3; }));
}

TEST_F (OptionStripTest, AClickWritesOnlyWhenPressAndReleaseAreOnTheSameOption)
{
    auto& division = parameter (ParameterIds::division);
    setRealValue (division, 0.0f);
    const auto strip = makeDivisionStrip();

    juce::StringArray calls;
    strip->onUserEdit = [&] { calls.add (juce::String (realValue (division))); };

    // Pressing cell 2 and releasing over cell 3 writes nothing and clears the pressed index. The
    // press alone still moves the selection to 2.
    click (*strip, centreOf (*strip, 2), centreOf (*strip, 3));
    EXPECT_EQ (realValue (division), 0.0f) << "released over another option";
    EXPECT_EQ (ControlsTestAccess::getPressedIndex (*strip), -1);
    EXPECT_EQ (ControlsTestAccess::getSelectedIndex (*strip), 2) << "the press selects";

    click (*strip, centreOf (*strip, 2), { 24, 20 });
    EXPECT_EQ (realValue (division), 0.0f) << "released in a gap";

    // The log starts only after the two clicks that did not write, so it must see just this
    // click's begin, value and end.
    ParameterLog log (division);
    click (*strip, centreOf (*strip, 1), centreOf (*strip, 1));
    EXPECT_EQ (realValue (division), 1.0f);
    EXPECT_EQ (log.joined(), "begin, value 1, end") << "one complete gesture";

    // Each of the three presses on a cell fired onUserEdit while the parameter was still 0. The
    // third press is followed by a write, yet its callback ran before the value moved.
    EXPECT_EQ (calls.joinIntoString (" "), "0 0 0") << "every press on an option, before the value moved";

    click (*strip, { 50, 5 }, { 50, 5 });
    EXPECT_EQ (calls.size(), 3) << "a press off the cells is no edit";
}

TEST_F (OptionStripTest, OnlyTheLeftButtonPresses)
{
    auto& division = parameter (ParameterIds::division);
    const auto strip = makeDivisionStrip();
    int calls = 0;
    strip->onUserEdit = [&] { ++calls; };

    // A right-button press sets no pressed index, so the following release neither writes nor
    // calls onUserEdit, and the value keeps its default of 2.
    strip->mouseDown (mouseAt (*strip, centreOf (*strip, 0), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (ControlsTestAccess::getPressedIndex (*strip), -1);
    strip->mouseUp (mouseAt (*strip, centreOf (*strip, 0), juce::ModifierKeys()));

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (realValue (division), 2.0f);
}

TEST_F (OptionStripTest, ArrowKeysMoveAndWriteTheSelectionWithinTheOptions)
{
    struct Case
    {
        int startValue;
        juce::KeyPress key;
        bool consumed;
        int expectedValue;
        const char* what;
    };

    // Arrow keys step and write at once, clamping at the first and last option but still reporting
    // the key as handled. Arrows held with shift, ctrl or alt, other letters and Home are passed
    // on untouched. Keyboard writes never call onUserEdit.
    const Case cases[] = {
        { 0, juce::KeyPress (juce::KeyPress::leftKey), true, 0, "left at the first option" },
        { 0, juce::KeyPress (juce::KeyPress::upKey), true, 0, "up at the first option" },
        { 3, juce::KeyPress (juce::KeyPress::rightKey), true, 3, "right at the last option" },
        { 1, juce::KeyPress (juce::KeyPress::rightKey), true, 2, "right" },
        { 1, juce::KeyPress (juce::KeyPress::downKey), true, 2, "down" },
        { 2, juce::KeyPress (juce::KeyPress::leftKey), true, 1, "left" },
        { 1, juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), false, 1, "shift" },
        { 1, juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0), false, 1, "ctrl" },
        { 1, juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::altModifier, 0), false, 1, "alt" },
        { 1, juce::KeyPress ('a'), false, 1, "another key" },
        { 1, juce::KeyPress (juce::KeyPress::homeKey), false, 1, "home" },
    };

    auto& division = parameter (ParameterIds::division);

    for (const auto& c : cases)
    {
        setRealValue (division, (float) c.startValue);
        // A new strip is built after the value is set, so its selection starts at that value.
        const auto strip = makeDivisionStrip();
        int calls = 0;
        strip->onUserEdit = [&] { ++calls; };
        ParameterLog log (division);

        EXPECT_EQ (strip->keyPressed (c.key), c.consumed) << c.what;
        EXPECT_EQ (realValue (division), (float) c.expectedValue) << c.what;
        // The log must stay empty exactly when the value does not change, so an arrow clamped at
        // an end opens no gesture.
        EXPECT_EQ (log.events.isEmpty(), c.expectedValue == c.startValue) << c.what << ": " << log.joined();
        EXPECT_EQ (calls, 0) << c.what;
    }
}

TEST_F (OptionStripTest, SpaceAndReturnCommitTheSelection)
{
    auto& division = parameter (ParameterIds::division);
    const auto strip = makeDivisionStrip();

    // A press that is released elsewhere selects without writing; the key commits it.
    click (*strip, centreOf (*strip, 0), { 50, 5 });
    // The release on the title band left the default 2 in place, even though the press selected
    // option 0.
    EXPECT_EQ (realValue (division), 2.0f);
    EXPECT_TRUE (strip->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (realValue (division), 0.0f);

    click (*strip, centreOf (*strip, 3), { 50, 5 });
    EXPECT_TRUE (strip->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (realValue (division), 3.0f);
}

TEST_F (OptionStripTest, HoverSetsTheOptionTooltipAndCursor)
{
    const auto strip = makeDivisionStrip();

    strip->mouseMove (mouseAt (*strip, centreOf (*strip, 1), juce::ModifierKeys()));
    EXPECT_EQ (ControlsTestAccess::getHoverIndex (*strip), 1);
    // The tooltip follows the hovered cell, and an empty area clears it.
    EXPECT_EQ (strip->getTooltip(), "Quarter note.");
    EXPECT_TRUE (strip->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    strip->mouseMove (mouseAt (*strip, juce::Point<int> (50, 5), juce::ModifierKeys()));
    EXPECT_EQ (ControlsTestAccess::getHoverIndex (*strip), -1);
    EXPECT_EQ (strip->getTooltip(), "");
    EXPECT_TRUE (strip->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    strip->mouseMove (mouseAt (*strip, centreOf (*strip, 3), juce::ModifierKeys()));
    // Leaving the strip clears the hover, the tooltip and the hand cursor, even straight after
    // hovering cell 3.
    strip->mouseExit (mouseAt (*strip, juce::Point<int> (200, 5), juce::ModifierKeys()));
    EXPECT_EQ (ControlsTestAccess::getHoverIndex (*strip), -1);
    EXPECT_EQ (strip->getTooltip(), "");
    EXPECT_TRUE (strip->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (OptionStripTest, OptionTooltipsByKind)
{
    struct Case
    {
        OptionStripKind kind;
        const char* id;
        std::vector<juce::String> tips;
    };

    const Case cases[] = {
        { OptionStripKind::division,
          ParameterIds::division,
          { "Half note.", "Quarter note.", "Eighth note.", "Sixteenth note." } },
        { OptionStripKind::feel, ParameterIds::feel, { "Straight.", "Dotted.", "Triplet." } },
        { OptionStripKind::waveform,
          ParameterIds::oscillator,
          { "Sine wave.", "Triangle wave.", "Saw wave.", "Square wave." } },
    };

    for (const auto& c : cases)
    {
        const OptionStrip strip (state, c.id, c.kind, "T", true);

        for (int i = 0; i < (int) c.tips.size(); ++i)
            EXPECT_EQ (strip.getOptionTooltip (i), c.tips[(size_t) i]) << c.id << " " << i;

        // Indices below 0 or past the last option give an empty tooltip.
        EXPECT_EQ (strip.getOptionTooltip (-1), "") << c.id;
        EXPECT_EQ (strip.getOptionTooltip ((int) c.tips.size()), "") << c.id;
    }
}

TEST_F (OptionStripTest, AccessibilityExposesTheOptionsAsAComboBoxValue)
{
    auto& division = parameter (ParameterIds::division);
    const auto strip = makeDivisionStrip();
    const auto handler = strip->createAccessibilityHandler();

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Division");
    EXPECT_EQ (handler->getDescription(), "Choose the note division.");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValue(), 2.0);
    // The numeric value is the option index, and the text is that option's label: index 2 reads
    // "1/8".
    EXPECT_EQ (value->getCurrentValueAsString(), "1/8");

    const auto range = value->getRange();
    EXPECT_TRUE (range.isValid());
    EXPECT_EQ (range.getMinimumValue(), 0.0);
    EXPECT_EQ (range.getMaximumValue(), 3.0);
    EXPECT_EQ (range.getInterval(), 1.0);

    // Text is parsed leniently and clamped to 0 to 3. Padding is ignored, "abc" gives 0, a plus
    // sign is accepted, and "1x" keeps its leading 1. -1 clamps to 0, 99 clamps to 3, and an
    // overlong number still clamps to 3.
    const std::pair<const char*, float> texts[] = {
        { " 2 ", 2.0f }, { "abc", 0.0f },           { "+3", 3.0f }, { "1x", 1.0f }, { "-1", 0.0f },
        { "99", 3.0f },  { "99999999999999", 3.0f }
    };

    for (const auto& [text, expected] : texts)
    {
        // Reset to 1 before each case, so every expected result other than 1 shows a real write.
        setRealValue (division, 1.0f);
        value->setValueAsString (text);
        EXPECT_EQ (realValue (division), expected) << "'" << text << "'";
    }

    // A fractional value rounds to the nearest option: 2.6 gives index 3.
    value->setValue (2.6);
    EXPECT_EQ (realValue (division), 3.0f);
    EXPECT_EQ (value->getCurrentValueAsString(), "1/16");

    // The press on cell 1, released on the title band, only selects it. The accessibility press
    // action then writes that selection.
    click (*strip, centreOf (*strip, 1), { 50, 5 });
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (realValue (division), 1.0f) << "press commits the selection";
}

TEST_F (OptionStripTest, AccessibilityDescribesEachKind)
{
    const std::tuple<OptionStripKind, const char*, const char*> cases[] = {
        { OptionStripKind::feel, ParameterIds::feel, "Choose straight, dotted or triplet feel." },
        { OptionStripKind::waveform, ParameterIds::oscillator, "Choose the oscillator waveform." },
    };

    for (const auto& [kind, id, description] : cases)
    {
        OptionStrip strip (state, id, kind, "Feel", true);
        EXPECT_EQ (strip.createAccessibilityHandler()->getDescription(), description);
    }
}

TEST_F (OptionStripTest, AnUnknownParameterLeavesAStripThatWritesNothing)
{
    // An unknown ID leaves the strip with no parameter. It still handles the mouse and keys, but
    // commitIndex leaves the value index at 0, accessibility gives an invalid range and empty
    // text, and painting draws only the title.
    OptionStrip strip (state, "nonsense", OptionStripKind::division, "Division", false);
    strip.setBounds (0, 0, 100, 42);
    int calls = 0;
    strip.onUserEdit = [&] { ++calls; };

    click (strip, centreOf (strip, 1), centreOf (strip, 1));
    EXPECT_EQ (calls, 1) << "still reacts to the mouse";
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    strip.commitIndex (3);
    EXPECT_EQ (ControlsTestAccess::getValueIndex (strip), 0);

    const auto handler = strip.createAccessibilityHandler();
    EXPECT_FALSE (handler->getValueInterface()->getRange().isValid());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "");

    const auto image = paintStrip (strip);
    EXPECT_FALSE (LookTestImages::litBounds (image).isEmpty()) << "the title";
    // Rows 12 to 41 hold the cells, and they must stay blank.
    EXPECT_TRUE (LookTestImages::litBounds (image.getClippedImage ({ 0, 12, 100, 30 })).isEmpty()) << "no texts";
}

TEST (CallbackValue, WithoutCallbacksItIsReadOnlyAndEmpty)
{
    // A value built from three empty callbacks reports read-only, 0, empty text and an invalid
    // range. The two setters are called afterwards only to run them with nothing to call.
    Mivo1Accessibility::CallbackValue value ({}, {}, {}, 3, 3);

    EXPECT_TRUE (value.isReadOnly());
    EXPECT_EQ (value.getCurrentValue(), 0.0);
    EXPECT_EQ (value.getCurrentValueAsString(), "");
    EXPECT_FALSE (value.getRange().isValid());
    value.setValue (2.0);
    value.setValueAsString ("2");
}

TEST_F (OptionStripTest, PaintsTheTitleAndTheCurrentOptionInAccent)
{
    const auto strip = makeDivisionStrip();
    const auto& palette = getThemePalette();
    // Unselected cells are drawn in the outline colour at alpha 0x99.
    const auto base = ThemeColours::outline.withAlpha ((juce::uint8) 0x99);

    auto image = paintStrip (*strip);
    expectDrawnIn (image, { 0, 0, 100, 11 }, palette.textSecondary);
    expectDrawnIn (image, ControlsTestAccess::getCell (*strip, 2), ThemeColours::accent);
    expectDrawnIn (image, ControlsTestAccess::getCell (*strip, 0), base);
    expectDrawnIn (image, ControlsTestAccess::getCell (*strip, 3), base);
    // Columns 24 and 25 are the gap between cells 0 and 1, so no background fill may appear there.
    EXPECT_TRUE (LookTestImages::litBounds (image.getClippedImage ({ 24, 12, 2, 30 })).isEmpty()) << "no fill";

    strip->mouseMove (mouseAt (*strip, centreOf (*strip, 3), juce::ModifierKeys()));
    image = paintStrip (*strip);
    // The hovered cell switches from the base colour to this fixed colour.
    expectDrawnIn (image, ControlsTestAccess::getCell (*strip, 3), juce::Colour (0x99616161));

    // When disabled, the title uses textDisabled, the current option uses textDim, and the other
    // cells use the outline at alpha 0x4c.
    strip->setEnabled (false);
    image = paintStrip (*strip);
    expectDrawnIn (image, { 0, 0, 100, 11 }, palette.textDisabled);
    expectDrawnIn (image, ControlsTestAccess::getCell (*strip, 2), ThemeColours::textDim);
    expectDrawnIn (image, ControlsTestAccess::getCell (*strip, 3),
                   ThemeColours::outline.withAlpha ((juce::uint8) 0x4c));
}

TEST_F (OptionStripTest, CompactFeelStripDrawsItsLettersWithoutTitle)
{
    OptionStrip strip (state, ParameterIds::feel, OptionStripKind::feel, "Feel", true);
    strip.setBounds (0, 0, 60, 12);
    const auto image = paintStrip (strip);

    for (int i = 0; i < 3; ++i)
    {
        // For each cell, a reference image is drawn with the same font, colour and fitting as the
        // strip, then the two are compared pixel for pixel inside that cell. Only cell 0 is drawn
        // in accent, matching the feel parameter's current index of 0.
        const auto expected = LookTestImages::paint (
            60, 12,
            [&] (juce::Graphics& g)
            {
                g.setFont (getMonoFont (9.0f, true));
                g.setColour (i == 0 ? ThemeColours::accent : ThemeColours::outline.withAlpha ((juce::uint8) 0x99));
                g.drawFittedText (juce::String::charToString ("SDT"[i]), ControlsTestAccess::getCell (strip, i),
                                  juce::Justification::centred, 1, 0.7f);
            });
        EXPECT_TRUE (LookTestImages::samePixels (image.getClippedImage (ControlsTestAccess::getCell (strip, i)),
                                                 expected.getClippedImage (ControlsTestAccess::getCell (strip, i))))
            << "cell " << i;
    }
}

TEST_F (OptionStripTest, WaveformStripDrawsEachGlyphInsideItsInsetCell)
{
    OptionStrip strip (state, ParameterIds::oscillator, OptionStripKind::waveform, "Oscillator", false);
    strip.setBounds (0, 0, 208, 62);
    const auto image = paintStrip (strip);

    for (int i = 0; i < 4; ++i)
    {
        const auto cell = ControlsTestAccess::getCell (strip, i);
        // Each glyph is inset by 22% of the cell width. Its lit pixels must stay within 1.5 pixels
        // of that inset.
        const auto inset = cell.toFloat().reduced (0.22f * (float) cell.getWidth());
        const auto lit = LookTestImages::litBounds (image.getClippedImage (cell)).translated (cell.getX(), cell.getY());

        EXPECT_FALSE (lit.isEmpty()) << i;
        EXPECT_TRUE (inset.expanded (1.5f).contains (lit.toFloat())) << i << " " << lit.toString();
    }
}

TEST (OptionStripGlyph, EachWaveformHasItsShape)
{
    // A 48 x 48 glyph at (6, 6): centre line y = 30, amplitude 0.3 * 48 = 14.4.
    const juce::Rectangle<float> area (6.0f, 6.0f, 48.0f, 48.0f);
    // Maps a fraction of the width to x inside the 48-pixel glyph, so x (0.25f) is 18.
    const auto x = [] (float fraction) { return 6.0f + 48.0f * fraction; };
    const float cy = 30.0f, top = 30.0f - 14.4f, bottom = 30.0f + 14.4f;

    struct Case
    {
        int waveform;
        std::vector<juce::Point<float>> lit, dark;
    };

    // Lit and dark sample points pin down each shape. Waveform 0 peaks at a quarter and bottoms
    // out at three quarters. Waveform 1 passes half the amplitude (cy - 7.2) at an eighth and is
    // dark at the bottom-left corner. Waveform 2 climbs from the bottom-left to the top-right.
    // Waveform 3 is lit on its vertical edges and dark on the centre line at mid-width. Index 7 is
    // past the last waveform, yet it must still be lit at the top and dark on the centre line at
    // mid-width.
    const Case cases[] = {
        { 0, { { x (0), cy }, { x (0.25f), top }, { x (0.75f), bottom }, { x (1), cy } }, { { x (0.5f), top } } },
        { 1,
          { { x (0), cy }, { x (0.25f), top }, { x (0.125f), cy - 7.2f } },
          { { x (0.5f), top }, { x (0), bottom } } },
        { 2, { { x (0), bottom }, { x (0.5f), cy }, { x (1), top } }, { { x (0), cy }, { x (0.25f), top } } },
        { 3, { { x (0), bottom }, { x (0.25f), cy }, { x (0.5f), top }, { x (1), bottom } }, { { x (0.5f), cy } } },
        { 7, { { x (0.5f), top } }, { { x (0.5f), cy } } },
    };

    for (const auto& c : cases)
    {
        const auto image = LookTestImages::paint (
            60, 60,
            [&] (juce::Graphics& g) { OptionStrip::drawWaveformGlyph (g, area, c.waveform, juce::Colours::white); });

        for (auto p : c.lit)
            EXPECT_TRUE (isLit (image, p)) << c.waveform << " at " << p.toString();

        for (auto p : c.dark)
            EXPECT_FALSE (isLit (image, p)) << c.waveform << " at " << p.toString();
    }

    // A glyph area with zero width or zero height must draw nothing at all.
    for (const auto& empty : { juce::Rectangle<float> (5, 5, 0, 10), juce::Rectangle<float> (5, 5, 10, 0) })
    {
        const auto image = LookTestImages::paint (
            20, 20, [&] (juce::Graphics& g) { OptionStrip::drawWaveformGlyph (g, empty, 0, juce::Colours::white); });
        EXPECT_TRUE (LookTestImages::litBounds (image).isEmpty());
    }
}
