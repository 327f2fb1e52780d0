/*
 * Tests GridPanel, the seven by seven pad grid that edits the patch model's above and below pad
 * masks and animates the pads the processor plays. The fixture wires the panel to a real processor
 * through gridPartsOf and resets both masks to the root pad with direction 0. It also replaces the
 * animation clock with a field that the test sets, so painting and timer ticks give fixed results.
 * Tests cover geometry and hit testing, click and drag strokes, hover text and cursors,
 * accessibility, and timer scheduling. They also cover draining the played-pad ring into hit
 * history and trail on each tick, and painted colours checked pixel by pixel.
 */
#include "Controls/GridPanel.h"
#include "AllocationCounter.h"
#include "Controls/ThemePalette.h"
#include "ProcessorTestAccess.h"

#include "GridPanelParts.h"
#include "LookTestImages.h"

#include "ControlsTestAccess.h"
#include "EngineTestAccess.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <set>

using LookTestImages::layered;

namespace
{
// The shift happens in PadMask's own type instead of int.
constexpr PadMask bit (int pad)
{
    return PadMask (1) << pad;
}

// A panel whose animation clock the test moves by hand.
struct ClockedGridPanel : GridPanel
{
    using GridPanel::GridPanel;
    // The panel's animation code reads this field instead of a real clock, so tests move time by
    // assignment.
    double getNowMs() const override { return nowMs; }
    double nowMs = 100000.0;
};

// 164 px gives pads of 20 px with 4 px gaps: pad (row, column) of the above map spans
// x = column * 24 .. +20 and y = (6 - row) * 24 .. +20.
struct GridPanelTest : ::testing::Test
{
    // Declared before the panel, which is built from its parts, so the processor is constructed
    // first.
    Mivo1AudioProcessor processor;
    ClockedGridPanel panel{ gridPartsOf (processor) };
    int userEdits = 0;
    // Records the active mask at the moment onUserEdit runs, which shows whether the report comes
    // before or after the change.
    PadMask maskAtUserEdit = 0;

    GridPanelTest()
    {
        // Direction 0 is the above map, with the root at the bottom left.
        processor.getPatchModel().setGridDirection (0);
        processor.getPatchModel().setAboveGridMask (PadMasks::rootPad);
        processor.getPatchModel().setBelowGridMask (PadMasks::rootPad);
        // 7 pads of 20 px plus 6 gaps of 4 px make 164.
        panel.setSize (164, 164);
        panel.onUserEdit = [this]
        {
            ++userEdits;
            maskAtUserEdit = processor.getPatchModel().getActiveGridMask();
        };
    }

    juce::MouseEvent mouseEvent (juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return SyntheticMouse::at (panel, position, mods);
    }

    void press (int pad, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel.mouseDown (mouseEvent (panel.getPadCentre (pad), mods));
    }

    void dragTo (int pad) { panel.mouseDrag (mouseEvent (panel.getPadCentre (pad))); }
    void dragTo (juce::Point<float> position) { panel.mouseDrag (mouseEvent (position)); }
    // The release position is never used, so the origin is passed.
    void release() { panel.mouseUp (mouseEvent ({})); }
    void hover (int pad)
    {
        // A negative pad moves the mouse to (-50, -50), off the grid.
        panel.mouseMove (mouseEvent (pad < 0 ? juce::Point<float> (-50, -50) : panel.getPadCentre (pad)));
    }

    juce::Image paintPanel()
    {
        return LookTestImages::paint (panel.getWidth(), panel.getHeight(),
                                      [this] (juce::Graphics& g) { panel.paint (g); });
    }

    // A point inside the pad's fill, clear of its outline, centre dot, label and lock.
    static juce::Point<int> fillPixel (int pad, bool below = false)
    {
        // Row pad / 7 and column pad % 7; the above map counts rows upwards from the bottom, the
        // below map downwards. The + 3 steps inside the fill: pad 8 gives (27, 123) above.
        const auto row = pad / 7;
        return { (pad % 7) * 24 + 3, (below ? row : 6 - row) * 24 + 3 };
    }

    juce::Colour fillAt (const juce::Image& image, int pad)
    {
        // Picks the layout that the current direction uses.
        const auto p = fillPixel (pad, processor.getPatchModel().getGridDirection() != 0);
        return image.getPixelAt (p.x, p.y);
    }

    std::set<int> litPads()
    {
        std::set<int> pads;

        for (int pad = 0; pad < 49; ++pad)
            if ((processor.getPatchModel().getActiveGridMask() & bit (pad)) != 0)
                pads.insert (pad);

        return pads;
    }

    // Makes the processor play: a held key keeps its gate open; the engine's own ring entries are skipped.
    void holdKey()
    {
        // A note-on left without a note-off keeps a note held, so the panel's tick sees the
        // processor playing.
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (processor.getAudioBlock().isAnyNoteHeld());
        EngineTestAccess::catchUp (ProcessorTestAccess::playedPadReader (processor), ring());
    }

    PlayedPadRing& ring() { return ProcessorTestAccess::playedPads (processor); }
};

// The accent colour at the given alpha, laid on a blank image.
juce::Colour accentAt (float alpha)
{
    return layered ({ ThemeColours::accent.withAlpha (alpha) });
}
} // namespace

//==============================================================================
TEST_F (GridPanelTest, MetricsFollowTheShorterSideWithAFloorOfTwentyPixels)
{
    struct Case
    {
        int width, height;
        float padSize;
    };

    // The pad size is the shorter side over 8.2 (seven pads and six gaps of 0.2 pads): 164 / 8.2 =
    // 20 and 82 / 8.2 = 10. Tiny panels keep the floor of 20 / 8.2, about 2.44 px.
    for (const auto& c : { Case{ 164, 164, 20.0f }, Case{ 300, 164, 20.0f }, Case{ 82, 400, 10.0f },
                           Case{ 10, 10, 20.0f / 8.2f }, Case{ 0, 0, 20.0f / 8.2f } })
    {
        panel.setSize (c.width, c.height);
        const auto grid = panel.getGridBounds();
        const auto side = 6.0f * 0.2f * c.padSize + 7.0f * c.padSize;

        EXPECT_FLOAT_EQ (ControlsTestAccess::getPadSize (panel), c.padSize) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ (grid.getWidth(), side);
        EXPECT_FLOAT_EQ (grid.getCentreX(), (float) c.width * 0.5f) << "centred even when larger than the panel";
        EXPECT_FLOAT_EQ (grid.getCentreY(), (float) c.height * 0.5f);
    }
}

TEST_F (GridPanelTest, RootSitsBottomLeftAboveAndTopLeftBelowWithOffsetsGrowingAwayFromIt)
{
    struct Case
    {
        int pad;
        juce::Rectangle<float> above, below;
    };

    // Pad 17 is row 2, column 3: x 72, y (6 - 2) * 24 = 96 above and 2 * 24 = 48 below. Pad 99
    // lands in column 99 % 7 = 1 with its row held at the far edge.
    const Case cases[] = {
        { 0, { 0, 144, 20, 20 }, { 0, 0, 20, 20 } },    { 6, { 144, 144, 20, 20 }, { 144, 0, 20, 20 } },
        { 7, { 0, 120, 20, 20 }, { 0, 24, 20, 20 } },   { 48, { 144, 0, 20, 20 }, { 144, 144, 20, 20 } },
        { 17, { 72, 96, 20, 20 }, { 72, 48, 20, 20 } }, { 99, { 24, 0, 20, 20 }, { 24, 144, 20, 20 } },
    };

    for (const auto& c : cases)
    {
        processor.getPatchModel().setGridDirection (0);
        EXPECT_EQ (panel.getPadBounds (c.pad), c.above) << c.pad;
        processor.getPatchModel().setGridDirection (1);
        EXPECT_EQ (panel.getPadBounds (c.pad), c.below) << c.pad;
        EXPECT_EQ (panel.getPadCentre (c.pad), c.below.getCentre());
    }
}

TEST_F (GridPanelTest, HitTestFindsEveryPadWithATwoPixelMargin)
{
    for (int direction : { 0, 1 })
    {
        processor.getPatchModel().setGridDirection (direction);

        // Every pad is found at its centre, 2 px beyond its top-left corner and 1.9 px beyond its
        // bottom-right corner.
        for (int pad = 0; pad < 49; ++pad)
        {
            const auto bounds = panel.getPadBounds (pad);
            EXPECT_EQ (panel.padIndexAt (bounds.getCentre()), pad);
            EXPECT_EQ (panel.padIndexAt (bounds.getTopLeft() - juce::Point<float> (2.0f, 2.0f)), pad);
            EXPECT_EQ (panel.padIndexAt (bounds.getBottomRight() + juce::Point<float> (1.9f, 1.9f)), pad);
        }
    }

    processor.getPatchModel().setGridDirection (0);
    // Pad 0's enlarged box ends at x 22 and pad 1's starts there, so the boxes are half-open.
    EXPECT_EQ (panel.padIndexAt ({ 22.0f, 150.0f }), 1) << "boxes meet in a 4 px gap; the right one starts there";
    // The last column ends at 164, so 166 is past its 2 px margin.
    EXPECT_EQ (panel.padIndexAt ({ 166.0f, 150.0f }), -1) << "boxes end before left + extent";
    EXPECT_EQ (panel.padIndexAt ({ -2.1f, 150.0f }), -1);
    EXPECT_EQ (panel.padIndexAt ({ 200.0f, 10.0f }), -1);

    // 5 px pads with 1 px gaps: the enlarged boxes overlap and the lower index wins.
    panel.setSize (41, 41);
    // 41 / 8.2 = 5 px pads with 1 px gaps, so neighbouring margins overlap.
    const auto between = panel.getPadBounds (0).getTopRight() + juce::Point<float> (0.5f, 0.0f);
    EXPECT_EQ (panel.padIndexAt (between), 0);
    const auto aboveRoot = panel.getPadBounds (0).getTopLeft() - juce::Point<float> (0.0f, 0.5f);
    EXPECT_EQ (panel.padIndexAt (aboveRoot), 0);
}

//==============================================================================
TEST_F (GridPanelTest, ClicksToggleInScalePadsAndReportBeforeTheChange)
{
    press (8);
    EXPECT_EQ (userEdits, 1);
    // The report sees the mask as it was before the toggle.
    EXPECT_EQ (maskAtUserEdit, PadMasks::rootPad) << "the callback runs before the map changes";
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad | bit (8));
    release();

    press (8);
    EXPECT_EQ (userEdits, 2);
    EXPECT_EQ (maskAtUserEdit, PadMasks::rootPad | bit (8));
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad);
    release();

    // The below map is edited while the direction is below; the above map stays.
    processor.getPatchModel().setGridDirection (1);
    // Pad 20 in the below layout.
    press (20);
    release();
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), PadMasks::rootPad | bit (20));
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad);
}

TEST_F (GridPanelTest, RootLockedPadsAndOtherButtonsChangeNothing)
{
    // Pad 5 is outside the scale but set in the mask, so it must stay set.
    panel.inScaleMask = PadMasks::allPads & ~bit (5);
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (5));

    // Pressing the root only sets the tooltip, and a drag from it writes nothing.
    press (0);
    EXPECT_EQ (panel.getTooltip(), "Root note. Always on.");
    dragTo (8);

    press (5);
    dragTo (9);

    // A right press starts no stroke either.
    press (9, juce::ModifierKeys::rightButtonModifier);
    dragTo (10);

    EXPECT_EQ (userEdits, 0);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad | bit (5));

    // setPad refuses the root, out-of-scale pads and indices outside 0 to 48.
    panel.setPad (0, false);
    panel.setPad (5, false);
    panel.setPad (49, true);
    panel.setPad (-1, true);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad | bit (5));
}

TEST_F (GridPanelTest, StrokesFillTheStraightLineBetweenMousePositions)
{
    // Each stroke starts on pad 1, passes the root and then jumps to the target.
    struct Case
    {
        int target;
        std::set<int> lit;
    };

    const Case cases[] = {
        { 16, { 0, 1, 8, 16 } },    // two steps along the diagonal
        { 15, { 0, 1, 7, 15 } },    // column 0.5 rounds to even
        { 17, { 0, 1, 8, 9, 17 } }, // rows 0.667 and 1.333 both round to 1
        { 48, { 0, 1, 8, 16, 24, 32, 40, 48 } },
        { 6, { 0, 1, 2, 3, 4, 5, 6 } },
    };

    // Between consecutive mouse positions every pad along the line is lit, stepping along the
    // longer axis and rounding the other with ties to even. Each case starts from a clean mask.
    for (const auto& c : cases)
    {
        processor.getPatchModel().setAboveGridMask (PadMasks::rootPad);
        userEdits = 0;

        press (1);
        dragTo (0);
        dragTo (c.target);
        release();

        EXPECT_EQ (litPads(), c.lit) << c.target;
        // One report per stroke, made at its first pad.
        EXPECT_EQ (userEdits, 1) << "one report per stroke";
    }
}

TEST_F (GridPanelTest, AStrokeWritesTheValueOfItsFirstPadAndSkipsLockedPads)
{
    panel.inScaleMask = PadMasks::allPads & ~bit (3);

    // Started on an off pad: turns pads on, leaving the lit one lit.
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (2));
    press (1);
    dragTo (5);
    release();
    // Pad 3 is outside the scale and stays off; pad 2 was on and stays on.
    EXPECT_EQ (litPads(), (std::set<int>{ 0, 1, 2, 4, 5 }));

    // Started on a lit pad: turns pads off, and the off ones stay off.
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (8) | bit (10) | bit (3));
    press (8);
    dragTo (12);
    release();
    // Started on a lit pad, the stroke clears 8 through 12. Pad 3 keeps its bit since locked pads
    // are never written.
    EXPECT_EQ (litPads(), (std::set<int>{ 0, 3 }));

    // After the mouse-up a drag does nothing.
    dragTo (20);
    // After release, drags write nothing.
    EXPECT_EQ (litPads(), (std::set<int>{ 0, 3 }));
}

TEST_F (GridPanelTest, AStrokeThatLeavesTheGridFillsFromItsLastPadOnReentry)
{
    press (7);
    dragTo (juce::Point<float> (200.0f, 200.0f));
    dragTo (juce::Point<float> (-40.0f, 10.0f));
    dragTo (35);
    release();

    // Off-grid positions write nothing; on re-entry the line is filled from the last pad, 7, to
    // 35.
    EXPECT_EQ (litPads(), (std::set<int>{ 0, 7, 14, 21, 28, 35 }));
}

//==============================================================================
TEST_F (GridPanelTest, HoverExplainsThePadUnderTheMouse)
{
    panel.inScaleMask = PadMasks::allPads & ~bit (30);

    struct Case
    {
        int pad;
        const char* tooltip;
        juce::MouseCursor::StandardCursorType cursor;
    };

    // Only editable pads show the pointing hand. The root, out-of-scale pads and empty space keep
    // the normal cursor.
    const Case cases[] = {
        { 12, "Turn this note on or off.", juce::MouseCursor::PointingHandCursor },
        { 0, "Root note. Always on.", juce::MouseCursor::NormalCursor },
        { 30, "Outside the current scale.", juce::MouseCursor::NormalCursor },
        { -1, "", juce::MouseCursor::NormalCursor },
        { 48, "Turn this note on or off.", juce::MouseCursor::PointingHandCursor },
    };

    for (const auto& c : cases)
    {
        hover (c.pad);
        EXPECT_EQ (ControlsTestAccess::getHoveredPad (panel), c.pad);
        EXPECT_EQ (panel.getTooltip(), juce::String (c.tooltip)) << c.pad;
        EXPECT_TRUE (panel.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.pad;
    }

    // Leaving the panel clears the hovered pad, the tooltip and the cursor.
    panel.mouseExit (mouseEvent ({}));
    EXPECT_EQ (ControlsTestAccess::getHoveredPad (panel), -1);
    EXPECT_TRUE (panel.getTooltip().isEmpty());
    EXPECT_TRUE (panel.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (GridPanelTest, AccessibilityCountsTheLitPadsOfTheActiveMap)
{
    EXPECT_EQ (panel.getTitle(), "Pitch grid");
    EXPECT_EQ (panel.getDescription(), "Seven by seven pad grid. Click or drag to turn a note on or off.");
    EXPECT_FALSE (panel.getMouseClickGrabsKeyboardFocus());

    const auto handler = panel.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (handler->getTitle(), "Pitch grid");
    // At first only the root is set in the active above map.
    EXPECT_EQ (handler->getHelp(), "1 of 49 pads active.");

    processor.getPatchModel().setBelowGridMask (PadMasks::allPads);
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (3) | bit (48));
    // The help text counts whichever map the direction selects: 3 above, 49 below.
    EXPECT_EQ (handler->getHelp(), "3 of 49 pads active.");
    processor.getPatchModel().setGridDirection (1);
    EXPECT_EQ (handler->getHelp(), "49 of 49 pads active.");
}

//==============================================================================
TEST_F (GridPanelTest, TickDrainsEveryPendingEntryIntoHistoryAndTrail)
{
    holdKey();

    for (int i = 0; i < 20; ++i)
        ring().push (i + 1);

    panel.timerCallback();

    EXPECT_TRUE (panel.isPlaying());
    // One tick reads everything written to the ring.
    EXPECT_EQ (EngineTestAccess::getReadCount (ProcessorTestAccess::playedPadReader (processor)),
               ring().getWriteCount());
    // The newest entry, 20, becomes current, and the trail holds the four before it, newest first.
    EXPECT_EQ (ControlsTestAccess::getCurrentPad (panel), 20);
    EXPECT_EQ (ControlsTestAccess::getTrail (panel), (std::array<int, 4>{ 19, 18, 17, 16 }));

    const auto& history = ControlsTestAccess::getHitHistory (panel);
    // History is newest first, with sequence numbers counting back from the write count and every
    // time stamped with the tick's nowMs.
    for (int i = 0; i < GridPanel::historySize; ++i)
    {
        EXPECT_EQ (history[(size_t) i].pad, 20 - i);
        EXPECT_EQ (history[(size_t) i].sequence, ring().getWriteCount() - (std::uint32_t) i);
        EXPECT_EQ (history[(size_t) i].timeMs, panel.nowMs);
    }
}

TEST_F (GridPanelTest, TickFarBehindCatchesUpToTheNewestEntries)
{
    holdKey();

    for (int i = 0; i < 100; ++i)
        ring().push (i % 49);

    panel.timerCallback();

    EXPECT_EQ (EngineTestAccess::getReadCount (ProcessorTestAccess::playedPadReader (processor)),
               ring().getWriteCount());
    // After 100 entries, one tick still catches up: the current pad is 99 % 49 = 1, and history
    // entry 11 carries writeCount - 11.
    EXPECT_EQ (ControlsTestAccess::getCurrentPad (panel), 99 % 49);
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[0].sequence, ring().getWriteCount());
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[11].sequence, ring().getWriteCount() - 11);
}

TEST_F (GridPanelTest, InvalidAndRepeatedEntriesAreSkippedButARepeatedPadIsANewHit)
{
    // Pads -1, 49 and 100 are dropped as invalid, and pad 7's entries carry sequence numbers
    // already seen. Pad 5 at sequences 6 and 7 counts twice.
    for (const auto& [pad, sequence] :
         { std::pair{ 5, 1u }, { -1, 2u }, { 49, 3u }, { 100, 4u }, { 7, 0u }, { 7, 1u }, { 5, 6u }, { 5, 7u } })
        panel.recordPadHit (pad, sequence);

    EXPECT_EQ (ControlsTestAccess::getCurrentPad (panel), 5);
    // A repeated pad is a new hit, so the trail holds 5 behind the current 5.
    EXPECT_EQ (ControlsTestAccess::getTrail (panel), (std::array<int, 4>{ 5, 5, -1, -1 }));
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[0].sequence, 7u);
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[1].sequence, 6u);
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[2].sequence, 1u);
    // Only three hits were recorded, so the fourth history slot is empty.
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[3].pad, -1);
}

TEST_F (GridPanelTest, DrainAndRecordAllocateNothing)
{
    holdKey();

    for (int i = 0; i < 40; ++i)
        ring().push (i);

    // Counts only the allocations made during the tick.
    const ScopedAllocationCounter allocations;
    panel.timerCallback();
    EXPECT_EQ (allocations.getCount(), 0u);
    EXPECT_EQ (EngineTestAccess::getReadCount (ProcessorTestAccess::playedPadReader (processor)),
               ring().getWriteCount());
}

TEST_F (GridPanelTest, IdleTicksLeaveTheRingAndStopThePlayAnimation)
{
    // Playing is set with no note held, so the next tick finds the processor idle.
    panel.setPlaying (true);
    EXPECT_TRUE (panel.isPlaying());
    panel.recordPadHit (3, 1);
    panel.recordPadHit (4, 2);
    ring().push (9);

    panel.timerCallback();

    // The idle tick stops the animation and clears the current pad, trail and history, leaving the
    // pushed entry unread.
    EXPECT_FALSE (panel.isPlaying());
    EXPECT_EQ (ControlsTestAccess::getCurrentPad (panel), -1);
    EXPECT_EQ (ControlsTestAccess::getTrail (panel), (std::array<int, 4>{ -1, -1, -1, -1 }));
    EXPECT_EQ (ControlsTestAccess::getHitHistory (panel)[0].pad, -1);
    EXPECT_EQ (EngineTestAccess::getReadCount (ProcessorTestAccess::playedPadReader (processor)), 0u)
        << "entries wait for a tick that plays";

    // The editor's refresh cannot stop a panel whose processor still plays.
    holdKey();
    // With a note held, setPlaying (false) is overridden.
    panel.setPlaying (false);
    EXPECT_TRUE (panel.isPlaying());
}

TEST_F (GridPanelTest, PlaybackTickRunsEveryTwoHundredMsPlayingAndEverySecondIdle)
{
    std::vector<double> calls;
    panel.onPlaybackTick = [&] { calls.push_back (panel.nowMs); };

    // Idle: at once (nothing called yet), then after a full second.
    for (double t : { 0.0, 500.0, 999.0, 1000.0, 1500.0 })
    {
        panel.nowMs = 100000.0 + t;
        panel.timerCallback();
    }

    // Idle, the first tick calls at once and later ticks wait a full 1000 ms: 500 and 999 skip,
    // 1000 calls, 1500 skips.
    EXPECT_EQ (calls, (std::vector<double>{ 100000.0, 101000.0 }));

    holdKey();
    calls.clear();

    for (double t : { 1100.0, 1199.0, 1200.0, 1300.0, 1400.0, 1416.0 })
    {
        panel.nowMs = 100000.0 + t;
        panel.timerCallback();
    }

    // Playing, calls come 200 ms after the previous one at 101000: 1200 and 1400 call, the others
    // skip.
    EXPECT_EQ (calls, (std::vector<double>{ 101200.0, 101400.0 }));
}

TEST_F (GridPanelTest, TimerRunsWhileVisibleAndRestartsForPlayAndFlash)
{
    // The timer runs from construction, and hiding the panel stops it.
    EXPECT_TRUE (panel.isTimerRunning());
    panel.setVisible (true);
    panel.setVisible (false);
    EXPECT_FALSE (panel.isTimerRunning());
    panel.setVisible (true);
    EXPECT_TRUE (panel.isTimerRunning());

    panel.stopTimer();
    // setPlaying and showDirectionFlash both restart a stopped timer.
    panel.setPlaying (true);
    EXPECT_TRUE (panel.isTimerRunning());

    panel.stopTimer();
    panel.showDirectionFlash (true);
    EXPECT_TRUE (panel.isTimerRunning());
}

//==============================================================================
TEST_F (GridPanelTest, PadFillsShowMapScaleCurrentPadAndTrail)
{
    // Pads 40 and 41 are outside the scale, and 41 is also set in the mask.
    panel.inScaleMask = PadMasks::allPads & ~(bit (40) | bit (41));
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (1) | bit (2) | bit (3) | bit (4) | bit (5) |
                                                bit (6) | bit (41));

    panel.nowMs = 1000.0;
    // Hits at 1000 ms make 20 current, which is off; 6, 5, 4 and 3 form the trail, newest first.
    for (const auto& [pad, sequence] : { std::pair{ 2, 1u }, { 3, 2u }, { 4, 3u }, { 5, 4u }, { 6, 5u }, { 20, 6u } })
        panel.recordPadHit (pad, sequence);
    panel.nowMs = 2000.0; // flashes and the dot are done

    const auto image = paintPanel();

    struct Case
    {
        int pad;
        juce::Colour expected;
    };

    // Lit pads fill at 0.62. The older trail entries fade through 0.48, 0.36 and 0.26, and pad 2,
    // fifth back, returns to plain lit.
    const Case cases[] = {
        { 1, accentAt (0.62f) },
        { 6, accentAt (0.62f) }, // played just before the current pad
        { 5, accentAt (0.48f) },
        { 4, accentAt (0.36f) },
        { 3, accentAt (0.26f) },
        { 2, accentAt (0.62f) }, // dropped out of the trail
        { 8, juce::Colour() },   // off
        { 20, juce::Colour() },  // current but off: drawn as off
        { 40, layered ({ juce::Colour (0x2e121212) }) },
        { 41, layered ({ juce::Colour (0x2e121212), ThemeColours::accent.withAlpha ((juce::uint8) 56) }) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fillAt (image, c.pad), c.expected) << c.pad;
}

TEST_F (GridPanelTest, CurrentPadIsFilledAndLitPadsPulseOnlyWhilePlaying)
{
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (8) | bit (9));
    panel.recordPadHit (8, 1);
    panel.nowMs += 1000.0;

    // Once its flash is over, the current pad fills with accent at alpha 224 while other lit pads
    // stay at 0.62.
    EXPECT_EQ (fillAt (paintPanel(), 8), accentAt (224.0f / 255.0f));
    EXPECT_EQ (fillAt (paintPanel(), 9), accentAt (0.62f));

    panel.setPlaying (true);
    // At the crest of the pulse, lit pads rise from 0.62 to 0.67.
    panel.nowMs = juce::MathConstants<double>::halfPi / 0.006; // the crest of the pulse
    EXPECT_EQ (fillAt (paintPanel(), 9), accentAt (0.67f));
}

TEST_F (GridPanelTest, OutlinesCentreDotsAndRootRing)
{
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (8));
    panel.inScaleMask = PadMasks::allPads & ~bit (10);
    const auto image = paintPanel();

    // Left edges of the inner outlines: pad 8 lit, pad 9 off, pad 10 locked.
    EXPECT_EQ (image.getPixelAt (24, 130), ThemeColours::accent);
    // x 24, 48 and 72 are the left edges of pads 8, 9 and 10, in the row spanning y 120 to 140.
    EXPECT_EQ (image.getPixelAt (48, 130), ThemeColours::outline);
    EXPECT_EQ (image.getPixelAt (72, 130), layered ({ juce::Colour (0x2e121212), juce::Colour (0x852a2a2a) }));

    // Centre dots (radius 1.5) on in-scale pads only; the root also carries its ring.
    EXPECT_EQ (image.getPixelAt (34, 130), layered ({ accentAt (0.62f), juce::Colours::white.withAlpha (0.9f) }));
    // x 34 and 58 are the centres of pads 8 and 9: a white dot over the lit fill, a grey dot on
    // the off pad.
    EXPECT_EQ (image.getPixelAt (58, 130), layered ({ juce::Colours::grey.withAlpha ((juce::uint8) 76) }));
    // (10, 150) lies on the root's ring.
    EXPECT_GT (image.getPixelAt (10, 150).getRed(), 0xb0) << "root ring";
    // x 82 is pad 10's centre.
    EXPECT_LE (image.getPixelAt (82, 130).getRed(), 0xa8) << "no white dot on a locked pad, only its grey lock";
}

TEST_F (GridPanelTest, HoveredPadShowsItsOffsetInsteadOfItsCentreDot)
{
    const auto plain = paintPanel();

    hover (8);
    const auto above = paintPanel();
    const auto labelArea = juce::Rectangle<int> (24, 120, 20, 20);
    const auto whiteInside = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0x80 && image.getPixelAt (x, y).getRed() > 0xc0;
        return count;
    };

    // Hovering adds the offset label, more white pixels than the lone centre dot.
    EXPECT_GT (whiteInside (above, labelArea), whiteInside (plain, labelArea) + 4) << "the label \"+8\"";
    const auto outline = above.getPixelAt (24, 130);
    // The hovered pad's outline is accent at alpha 0.75.
    EXPECT_EQ (outline.getAlpha(), ThemeColours::accent.withAlpha (0.75f).getAlpha()) << "hover outline";
    EXPECT_NEAR (outline.getGreen(), ThemeColours::accent.getGreen(), 3);

    processor.getPatchModel().setGridDirection (1);
    panel.mouseExit (mouseEvent ({}));
    hover (8);
    const auto below = paintPanel();
    // Below, pad 8 sits at (24, 24), and its label differs from the one shown above.
    EXPECT_FALSE (LookTestImages::samePixels (above.getClippedImage ({ 24, 120, 20, 20 }),
                                              below.getClippedImage ({ 24, 24, 20, 20 })))
        << "\"-8\" below the root";

    // Hovering the root drops its ring and shows "R".
    processor.getPatchModel().setGridDirection (0);
    EXPECT_GT (plain.getPixelAt (10, 150).getRed(), 0xb0);
    hover (0);
    // Hovering the root dims its ring pixel.
    EXPECT_LT (paintPanel().getPixelAt (10, 150).getRed(), 0x80);
}

TEST_F (GridPanelTest, HitsFlashWhiteAndTheDotTravelsToTheNewPad)
{
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad | bit (8) | bit (9));
    panel.nowMs = 5000.0;
    panel.recordPadHit (8, 1);
    panel.recordPadHit (9, 2);

    // Pad 9 is current: accent 224 under a white flash of 0.55 at its hit.
    const auto atHit = paintPanel();
    // At the hit, pad 9 shows accent 224 under white at 0.55. 110 ms later the white is halved,
    // and at 220 ms it is gone, so the flash fades linearly.
    EXPECT_EQ (fillAt (atHit, 9), layered ({ ThemeColours::accent.withAlpha ((juce::uint8) 224),
                                             juce::Colours::white.withAlpha (0.55f) }));

    panel.nowMs = 5110.0;
    const auto halfway = paintPanel();
    EXPECT_EQ (fillAt (halfway, 9), layered ({ ThemeColours::accent.withAlpha ((juce::uint8) 224),
                                               juce::Colours::white.withAlpha (0.275f) }));

    panel.nowMs = 5220.0;
    EXPECT_EQ (fillAt (paintPanel(), 9), accentAt (224.0f / 255.0f)) << "the flash lasts 220 ms";

    // The dot leaves pad 8's centre (34, 130) for pad 9's (58, 130): in the gap at x = 46 halfway.
    panel.nowMs = 5150.0;
    // At 5150 ms the dot covers x 46, midway between the centres 34 and 58.
    EXPECT_GT (paintPanel().getPixelAt (46, 130).getAlpha(), 0xf0);
    // At the hit the dot is still at pad 8, so x 46 shows only the faint trail line.
    EXPECT_LT (atHit.getPixelAt (46, 130).getAlpha(), 0xa0) << "only the trail line there at the hit";
}

TEST_F (GridPanelTest, DirectionNoticeFadesOutInThreeHundredMs)
{
    const auto plain = paintPanel();
    const auto noticePixel = [] (const juce::Image& image) { return image.getPixelAt (3, 3); };

    panel.nowMs = 7000.0;
    panel.showDirectionFlash (true);
    const auto belowText = paintPanel();
    // The notice darkens (3, 3) with black at 0.45, halved to 0.225 by 150 ms.
    EXPECT_EQ (noticePixel (belowText), layered ({ juce::Colours::black.withAlpha (0.45f) }));

    panel.nowMs = 7150.0;
    EXPECT_EQ (noticePixel (paintPanel()), layered ({ juce::Colours::black.withAlpha (0.225f) }));

    // A new toggle restarts the notice with its own text.
    panel.showDirectionFlash (false);
    const auto aboveText = paintPanel();
    // The restart at 7150 shows full strength again.
    EXPECT_EQ (noticePixel (aboveText), layered ({ juce::Colours::black.withAlpha (0.45f) }));
    EXPECT_FALSE (LookTestImages::samePixels (belowText, aboveText));

    panel.nowMs = 7450.0;
    // 7450 is 300 ms after the restart, so the notice is gone.
    EXPECT_TRUE (LookTestImages::samePixels (paintPanel(), plain));
    panel.nowMs = 7200.0;
    // Going back to 7200 still paints nothing: the expired notice is cleared, not worked out again
    // from the time.
    EXPECT_TRUE (LookTestImages::samePixels (paintPanel(), plain)) << "the expired notice was cleared";
}
