/*
 * Tests the editor's pad-map actions. These cover a seeded random walk that builds a pad mask, the
 * randomize, new-seed and clear actions on the patch model, the above/below toggle and scale
 * button styling, and the scale picker dialog. The RandomGrid tests compare generateRandomGrid
 * draw for draw with a reference walk written out step by step, and check that both generators end
 * at the same place. The fixture builds real controls inside a plain component and fixes the click
 * time. It logs each editor hook with a snapshot of the masks, direction and seed, so tests can
 * assert which hooks run and in what order.
 */
#include "Editor/PadMapActions.h"

#include "Controls/ButtonStyle.h"
#include "Controls/CustomLookAndFeel.h"
#include "Controls/EmbeddedModal.h"
#include "Controls/GridPanel.h"
#include "Controls/MivoScalePickerPanel.h"
#include "Processor/Mivo1AudioProcessor.h"

#include "ControlsTestAccess.h"
#include "GridPanelParts.h"
#include "LookTestImages.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Mask with only the given pad's bit, e.g. bit (3) is 8; pad 0 is the root bit that results always
// carry.
constexpr PadMask bit (int pad)
{
    return PadMask (1) << pad;
}

PadMask padsOf (std::initializer_list<int> pads)
{
    // Starts at 0, so padsOf ({}) is empty, and a repeated pad ORs into the same bit.
    PadMask mask = 0;

    for (auto pad : pads)
        mask |= bit (pad);

    return mask;
}

int countPads (PadMask mask)
{
    // Population count of the mask; the cast to juce::uint64 makes the whole mask be counted.
    return juce::countNumberOfBits ((juce::uint64) mask);
}

// The generator written out step by step, the draws in their documented order.
PadMask referenceRandomGrid (juce::Random& rng, PadMask allowed)
{
    // Pad 0 passes whatever the mask says, and only pads 1 to 48 are ever asked about, so bits
    // above 48 in allowed have no effect.
    const auto isAllowed = [allowed] (int pad) { return pad == 0 || ((allowed >> pad) & 1) != 0; };
    const auto has = [] (const std::vector<int>& pads, int pad)
    { return std::find (pads.begin(), pads.end(), pad) != pads.end(); };

    // The root always comes first, then the allowed pads in ascending order; the order matters
    // because later draws index into this list.
    std::vector<int> candidates{ 0 };

    for (int pad = 1; pad <= 48; ++pad)
        if (isAllowed (pad))
            candidates.push_back (pad);

    const auto n = (int) candidates.size();
    // nextInt (9) + 4 gives a target of 4 to 12 pads, capped by the candidate count; with
    // candidates {0, 1, 2} the target is 3.
    const auto target = std::min (rng.nextInt (9) + 4, n);
    // The walk starts from one uniformly drawn candidate, which may be the root or any allowed
    // pad.
    std::vector<int> chosen{ candidates[(size_t) rng.nextInt (n)] };

    // At most 256 steps, each taking two draws (a chosen pad and a direction); a step onto a pad
    // that is not allowed or already chosen is spent without growth.
    for (int step = 0; step < 256; ++step)
    {
        if ((int) chosen.size() >= target)
            break;

        const auto from = chosen[(size_t) rng.nextInt ((int) chosen.size())];
        // Pads form a 7 by 7 grid numbered row by row, e.g. pad 17 is row 2, column 3.
        auto row = from / 7, column = from % 7;

        switch (rng.nextInt (4))
        {
            case 0:
                row -= 1;
                break;
            case 1:
                row += 1;
                break;
            case 2:
                column -= 1;
                break;
            case 3:
                column += 1;
                break;
        }

        // Clamping keeps a move off the edge on the same pad, e.g. column 0 moving left stays at
        // column 0, so that step adds nothing; the largest pad is 6 * 7 + 6 = 48.
        const auto to = std::clamp (row, 0, 6) * 7 + std::clamp (column, 0, 6);

        if (isAllowed (to) && ! has (chosen, to))
            chosen.push_back (to);
    }

    // The float is always drawn; only when it is under 0.35 is an index drawn for one extra
    // candidate, which need not touch the walk and may go past the target.
    if (rng.nextFloat() < 0.35)
        if (const auto extra = candidates[(size_t) rng.nextInt (n)]; ! has (chosen, extra))
            chosen.push_back (extra);

    // The root bit is set even if the walk never chose pad 0, so a result has at most 12 walked
    // pads, one extra and the root, 14 in all.
    PadMask result = 1;

    for (auto pad : chosen)
        result |= bit (pad);

    return result;
}

// Skips draws, then tells whether two generators are at the same place in their sequence.
bool sameSequenceFromHere (juce::Random a, juce::Random b)
{
    // Both generators are copies, so these four draws leave the callers' generators where they
    // were; four equal draws are taken as the same position.
    for (int i = 0; i < 4; ++i)
        if (a.nextInt() != b.nextInt())
            return false;

    return true;
}

// getNowMs returns a constant, so what a panel paints does not depend on when the test runs, and
// two such panels can be compared pixel for pixel.
struct ClockedGridPanel : GridPanel
{
    using GridPanel::GridPanel;
    double getNowMs() const override { return 50000.0; }
};

// A stand-in for the editor: the controls the actions touch, and hooks that log what they see when called.
struct PadMapActionsTest : ::testing::Test
{
    // Every action seeds its generator from this time through currentTimeMillis, so tests can
    // rebuild the expected draws with juce::Random (clickTime).
    static constexpr juce::int64 clickTime = 1717171717171;

    CustomLookAndFeel lookAndFeel;
    Mivo1AudioProcessor processor;
    juce::Component editor;
    // Declared after processor, so the processor exists when its parts are handed to the grid.
    ClockedGridPanel grid{ gridPartsOf (processor) };
    juce::TextButton scaleButton, aboveBelowToggle;
    EmbeddedModal modal;
    // Each hook appends one line here, and tests compare whole logs to pin down the order of hook
    // calls.
    juce::StringArray log;
    // Held by pointer so a test can destroy the actions while the controls live on, and check that
    // leftover picker content calls nothing.
    std::unique_ptr<PadMapActions> actions;

    PadMapActionsTest()
    {
        editor.setLookAndFeel (&lookAndFeel);
        editor.setSize (480, 270);
        editor.addAndMakeVisible (grid);
        editor.addChildComponent (modal);
        // Picker and paint tests need real sizes; the modal covers the whole editor.
        grid.setBounds (10, 10, 164, 164);
        modal.setBounds (editor.getLocalBounds());

        // Every test starts on direction 0, the above map (the toggle shows chevron-up), and scale
        // 0, Chromatic.
        processor.getPatchModel().setGridDirection (0);
        processor.getPatchModel().setScaleIndex (0);
        actions = makeActions();
    }

    ~PadMapActionsTest() override
    {
        // Closes any page still open before the look-and-feel is detached.
        modal.dismiss();
        // Members are destroyed in reverse order and lookAndFeel is declared first, so the editor
        // must drop its pointer to it here.
        editor.setLookAndFeel (nullptr);
    }

    std::unique_ptr<PadMapActions> makeActions()
    {
        PadMapActions::EditorHooks hooks;
        // begin and push each log the state at call time, so a test can see the model change
        // between them.
        hooks.beginOneStepChange = [this] { log.add ("begin " + state()); };
        hooks.pushUndoSnapshot = [this] (bool record)
        { log.add ("push " + juce::String (record ? "true " : "false ") + state()); };
        hooks.noteUserEdit = [this] { log.add ("edit " + state()); };
        // Logs the grid's current pad when the label updates, showing whether the play position
        // was reset before it.
        hooks.updatePresetLabel = [this]
        { log.add ("label, current pad " + juce::String (ControlsTestAccess::getCurrentPad (grid))); };
        // Logs the toggle's icon at refresh time, showing whether it was updated before the
        // refresh.
        hooks.refreshFromProcessor = [this] { log.add ("refresh, toggle " + getButtonStyle (aboveBelowToggle).icon); };
        hooks.resetCachedDirection = [this] { log.add ("cached direction reset"); };

        auto made = std::make_unique<PadMapActions> (processor.getPatchModel(), processor.getPhraseExport(), grid,
                                                     modal, scaleButton, aboveBelowToggle, hooks);
        // Replaces the wall clock, so seeds and random maps are reproducible across runs.
        made->currentTimeMillis = [] { return clickTime; };
        return made;
    }

    juce::String state() const
    {
        // One string of both masks, the direction and the seed; a change to any of them makes it
        // differ.
        return "above " + juce::String ((juce::int64) processor.getPatchModel().getAboveGridMask()) + " below " +
               juce::String ((juce::int64) processor.getPatchModel().getBelowGridMask()) + " direction " +
               juce::String (processor.getPatchModel().getGridDirection()) + " seed " +
               juce::String (processor.getPatchModel().getSeed());
    }

    MivoScalePickerPanel* shownPicker()
    {
        // The shown page's content is among the modal's children; the first picker found is
        // returned, or nullptr when none is shown.
        for (auto* child : modal.getChildren())
            if (auto* picker = dynamic_cast<MivoScalePickerPanel*> (child))
                return picker;

        return nullptr;
    }

    static void clickCell (MivoScalePickerPanel& picker, int cell)
    {
        const auto centre = ControlsTestAccess::getCell (picker, cell).getCentre();
        // A left-button down and up at the cell centre in the picker's coordinates, delivered
        // straight to the panel.
        picker.mouseDown (SyntheticMouse::at (picker, centre, SyntheticMouse::leftButton));
        picker.mouseUp (SyntheticMouse::at (picker, centre, SyntheticMouse::leftButton));
    }
};
}

//==============================================================================
TEST (RandomGrid, FollowsTheWalkDrawForDrawForManySeedsAndMasks)
{
    // Edge cases: the root alone, a connected row, isolated pads, all pads, a mask without the
    // root bit and a mask with every bit set.
    std::vector<PadMask> masks{ 1,
                                padsOf ({ 0, 1, 2 }),
                                padsOf ({ 0, 10, 30 }),
                                PadMasks::allPads,
                                padsOf ({ 1, 2, 3 }) /* the root counts as allowed anyway */,
                                ~PadMask (0) /* bits past 48 are no pads */ };

    // Adds the scale masks for eight scales and both maps, the sets randomize draws from.
    for (int scale = 0; scale < 8; ++scale)
        for (bool below : { false, true })
            masks.push_back (scaleIntervalMask (scale, below));

    for (const auto allowed : masks)
        for (juce::int64 seed = 0; seed < 400; ++seed)
        {
            // Both generators start from the same seed, so any difference in draw order shows up
            // in the result or in the check after it.
            juce::Random random (seed * 7919 + 1717000000000), reference (seed * 7919 + 1717000000000);
            const auto result = PadMapActions::generateRandomGrid (random, allowed);

            ASSERT_EQ (result, referenceRandomGrid (reference, allowed)) << "allowed " << allowed << ", seed " << seed;
            // A seed is drawn from the same generator right after the map, so the number of draws
            // must match, not just the mask.
            ASSERT_TRUE (sameSequenceFromHere (random, reference)) << "a seed drawn next must come out the same";
            ASSERT_EQ (result & ~(PadMasks::toStoredForm (allowed)), 0u) << "only allowed pads";
            // At most 12 walked pads, one extra and the root.
            ASSERT_LE (countPads (result), 14);
        }
}

TEST (RandomGrid, SmallAllowedSetsBoundTheMap)
{
    for (juce::int64 seed = 0; seed < 200; ++seed)
    {
        juce::Random onlyRoot (seed);
        // With only the root allowed, every candidate and every step lands on pad 0.
        EXPECT_EQ (PadMapActions::generateRandomGrid (onlyRoot, PadMasks::rootPad), PadMasks::rootPad);

        // Three neighbouring pads: the walk reaches them all, never more.
        juce::Random threeInARow (seed);
        const auto row = padsOf ({ 0, 1, 2 });
        // The target is capped at the three candidates, and the walk over these adjacent pads
        // reaches all three for every seed tried.
        EXPECT_EQ (PadMapActions::generateRandomGrid (threeInARow, row), row) << seed;
    }
}

TEST (RandomGrid, AWalkThatFindsNoNewPadStopsAfter256Steps)
{
    // Pads 10 and 30 have no allowed neighbour, so from any start the walk never grows.
    const auto scattered = padsOf ({ 0, 10, 30 });

    for (juce::int64 seed = 0; seed < 50; ++seed)
    {
        juce::Random random (seed), expected (seed);
        const auto result = PadMapActions::generateRandomGrid (random, scattered);

        // Two draws for target and start, then two for each of the 256 steps, since the walk never
        // grows and never reaches its target of at least 3.
        for (int draw = 0; draw < 2 + 256 * 2; ++draw)
            expected.nextInt();

        // Mirrors the optional extra pad: one float draw, then an index draw only when the float
        // is under 0.35.
        if (expected.nextFloat() < 0.35)
            expected.nextInt();

        EXPECT_TRUE (sameSequenceFromHere (random, expected)) << seed;
        EXPECT_EQ (result & ~scattered, 0u);
        EXPECT_LE (countPads (result), 3) << "start, extra pad and root";
    }
}

//==============================================================================
TEST_F (PadMapActionsTest, RandomizeFillsTheActiveMapAndDrawsTheSeedFromTheSameGenerator)
{
    // Direction 1 makes the below map active, so randomize draws from scaleIntervalMask (2, true).
    processor.getPatchModel().setScaleIndex (2);
    processor.getPatchModel().setGridDirection (1);
    processor.getPatchModel().setAboveGridMask (padsOf ({ 0, 4, 7 }));

    actions->randomizeCurrentMap();

    // Rebuilds the action's draws in order: the map first, then the seed from the same generator.
    juce::Random expected (clickTime);
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(),
               PadMapActions::generateRandomGrid (expected, scaleIntervalMask (2, true)));
    // nextInt (999999) + 1 puts the seed between 1 and 999999.
    EXPECT_EQ (processor.getPatchModel().getSeed(), expected.nextInt (999999) + 1);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), padsOf ({ 0, 4, 7 })) << "the other map stays";
}

TEST_F (PadMapActionsTest, TwoRandomizeClicksInOneMillisecondGiveTheSameMapAndSeed)
{
    actions->randomizeCurrentMap();
    const auto map = processor.getPatchModel().getAboveGridMask();
    const auto seed = processor.getPatchModel().getSeed();

    // Resets map and seed, so an equal click time must rebuild them rather than leave them as they
    // were.
    processor.getPatchModel().setAboveGridMask (PadMasks::rootPad);
    processor.getPatchModel().setSeed (1);
    actions->randomizeCurrentMap();
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), map);
    EXPECT_EQ (processor.getPatchModel().getSeed(), seed);

    // One millisecond later seeds a different generator.
    actions->currentTimeMillis = [] { return clickTime + 1; };
    actions->randomizeCurrentMap();
    EXPECT_NE (processor.getPatchModel().getSeed(), seed) << "a later click draws anew";
}

TEST_F (PadMapActionsTest, NewSeedIsDrawnFromTheClickTimeWithinRangeAndKeepsTheMaps)
{
    processor.getPatchModel().setAboveGridMask (padsOf ({ 0, 3 }));
    processor.getPatchModel().setBelowGridMask (padsOf ({ 0, 5 }));

    // Times from 0 up to a value far past clickTime; each seeds a fresh generator.
    for (const juce::int64 time : { juce::int64 (0), juce::int64 (1), clickTime, juce::int64 (4102444800000) })
    {
        actions->currentTimeMillis = [time] { return time; };
        actions->newSeed();

        juce::Random expected (time);
        EXPECT_EQ (processor.getPatchModel().getSeed(), expected.nextInt (999999) + 1) << time;
        EXPECT_GE (processor.getPatchModel().getSeed(), 1);
        EXPECT_LE (processor.getPatchModel().getSeed(), 999999);
    }

    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), padsOf ({ 0, 3 }));
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), padsOf ({ 0, 5 }));
}

TEST_F (PadMapActionsTest, ClearLeavesTheRootOnTheActiveMapAndTouchesNothingElse)
{
    // Runs once per map; clear sets only the active map to the root alone and leaves the seed.
    for (int direction : { 0, 1 })
    {
        processor.getPatchModel().setGridDirection (direction);
        processor.getPatchModel().setAboveGridMask (padsOf ({ 0, 3, 9 }));
        processor.getPatchModel().setBelowGridMask (padsOf ({ 0, 5, 11 }));
        processor.getPatchModel().setSeed (4242);

        actions->clearCurrentMap();

        EXPECT_EQ (processor.getPatchModel().getAboveGridMask(),
                   direction == 0 ? PadMasks::rootPad : padsOf ({ 0, 3, 9 }));
        EXPECT_EQ (processor.getPatchModel().getBelowGridMask(),
                   direction == 1 ? PadMasks::rootPad : padsOf ({ 0, 5, 11 }));
        EXPECT_EQ (processor.getPatchModel().getSeed(), 4242);
    }
}

TEST_F (PadMapActionsTest, OneStepActionsChangeTheStateBetweenBeginAndOneRecordedPush)
{
    // Pairs a name for failure messages with a pointer to a no-argument action, so one loop checks
    // all three.
    struct Case
    {
        const char* name;
        void (PadMapActions::*action)();
    };

    const Case cases[] = { { "randomize", &PadMapActions::randomizeCurrentMap },
                           { "new seed", &PadMapActions::newSeed },
                           { "clear", &PadMapActions::clearCurrentMap } };

    std::uint32_t sequence = 0;

    for (const auto& c : cases)
    {
        processor.getPatchModel().setAboveGridMask (padsOf ({ 0, 1, 8 }));
        processor.getPatchModel().setSeed (
            999999999); // out of reach of a drawn seed, so every action changes something
        // Gives the grid a current pad of 8, so the label hook can show it was reset to -1;
        // ++sequence numbers each hit anew.
        grid.recordPadHit (8, ++sequence);
        ASSERT_EQ (ControlsTestAccess::getCurrentPad (grid), 8);
        const auto before = state();
        // Cleared after setup, so the log holds only the action's own hook calls.
        log.clear();

        ((*actions).*c.action)();

        // Exactly four hooks run, in the order begin, push, label, refresh; noteUserEdit is not
        // among them.
        ASSERT_EQ (log.size(), 4) << c.name;
        EXPECT_EQ (log[0], "begin " + before) << c.name;
        // The recorded push already shows the new state, so the change falls between begin and
        // push.
        EXPECT_EQ (log[1], "push true " + state()) << c.name;
        EXPECT_NE (state(), before) << c.name;
        EXPECT_EQ (log[2], "label, current pad -1") << c.name << ": the play animation is reset first";
        EXPECT_EQ (log[3], "refresh, toggle " + getButtonStyle (aboveBelowToggle).icon) << c.name;
    }
}

TEST_F (PadMapActionsTest, ToggleNotesTheEditBeforeTheFlipThenFlashesAndRefreshes)
{
    const auto before = state();
    // Gives the grid a current pad, which the toggle must reset to -1.
    grid.recordPadHit (3, 77);

    actions->toggleAboveBelow();

    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 1);
    // The edit note logs the state before the flip, then the cached direction is reset, then
    // refresh sees the new icon; no begin, push or label hook runs.
    EXPECT_EQ (log, juce::StringArray ("edit " + before, "cached direction reset", "refresh, toggle chevron-down"));
    EXPECT_EQ (ControlsTestAccess::getCurrentPad (grid), -1);

    const auto paintGrid = [] (GridPanel& panel)
    { return LookTestImages::paint (164, 164, [&panel] (juce::Graphics& g) { panel.paint (g); }); };
    // A second panel shows the below flash directly; equal pixels mean the toggle put the same
    // flash on the grid.
    ClockedGridPanel flashedBelow{ gridPartsOf (processor) };
    flashedBelow.setSize (164, 164);
    flashedBelow.showDirectionFlash (true);
    EXPECT_TRUE (LookTestImages::samePixels (paintGrid (grid), paintGrid (flashedBelow))) << "\"Below Root\" shows";

    actions->toggleAboveBelow();
    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 0);
    EXPECT_EQ (getButtonStyle (aboveBelowToggle).icon, "chevron-up");
}

TEST_F (PadMapActionsTest, ToggleShowsTheActiveMapInIconTooltipAndTitle)
{
    struct Case
    {
        int direction;
        const char* icon;
        const char* text;
    };

    // Each direction sets the icon, icon-only and icon-before-text styles, and the same text as
    // both tooltip and accessible title.
    for (const auto& c : { Case{ 1, "chevron-down", "Pitches below the held note" },
                           Case{ 0, "chevron-up", "Pitches above the held note" } })
    {
        processor.getPatchModel().setGridDirection (c.direction);
        actions->updateAboveBelowToggle();

        EXPECT_EQ (getButtonStyle (aboveBelowToggle).icon, c.icon);
        EXPECT_TRUE (getButtonStyle (aboveBelowToggle).iconOnly);
        EXPECT_TRUE (getButtonStyle (aboveBelowToggle).iconBeforeText);
        EXPECT_EQ (aboveBelowToggle.getTooltip(), c.text);
        EXPECT_EQ (aboveBelowToggle.getTitle(), c.text);
    }
}

TEST_F (PadMapActionsTest, ScaleButtonNamesTheScaleAndTurnsWhiteOnlyForChromatic)
{
    // Names in scale-index order, as the tooltip spells them.
    const char* names[] = { "Chromatic", "Major", "Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian" };

    for (int scale = 0; scale < 8; ++scale)
    {
        processor.getPatchModel().setScaleIndex (scale);
        actions->updateScaleLabel();

        EXPECT_EQ (scaleButton.getTooltip(), juce::String ("Scale: ") + names[scale] + ".");
        // Chromatic gets one text colour and every other scale a second one, compared as ARGB
        // values.
        EXPECT_EQ (scaleButton.findColour (juce::TextButton::textColourOffId).getARGB(),
                   scale == 0 ? 0xd9ffffffu : 0xe65cdcffu)
            << names[scale];
    }
}

//==============================================================================
TEST_F (PadMapActionsTest, ScaleDialogPageOffersOnlyCancelAndAPickerOfTheScaleAtOpening)
{
    processor.getPatchModel().setScaleIndex (5);
    // The page is built while scale 5 is set; a later change must not move the picker's selection.
    const auto page = actions->createScalePickerPage();

    EXPECT_EQ (page.title, "Mivo Scale");
    EXPECT_TRUE (page.message.isEmpty());
    EXPECT_EQ (page.contentHeight, 80);
    // A single Cancel button with id 0, which serves as both the default and the cancel id.
    ASSERT_EQ (page.buttons.size(), 1);
    EXPECT_EQ (page.buttons[0].text, "Cancel");
    EXPECT_EQ (page.buttons[0].id, 0);
    EXPECT_FALSE (page.buttons[0].primary || page.buttons[0].destructive);
    EXPECT_EQ (page.defaultButtonId, 0);
    EXPECT_EQ (page.cancelButtonId, 0);
    EXPECT_TRUE (page.escapeCancels && page.returnAccepts);
    EXPECT_TRUE (page.fields.isEmpty() && page.tabs.isEmpty());

    // Changed after the page was built; the content made below must still select 5.
    processor.getPatchModel().setScaleIndex (1);
    ASSERT_TRUE (page.contentFactory);
    auto content = page.contentFactory();
    auto* picker = dynamic_cast<MivoScalePickerPanel*> (content.get());
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (ControlsTestAccess::getSelectedScale (*picker), 5);

    actions.reset();
    EXPECT_EQ (page.contentFactory(), nullptr) << "no content once the editor is gone";
}

TEST_F (PadMapActionsTest, ShowScalePickerOpensTheDialogUnlessOneIsShowing)
{
    DialogPageSpec other;
    other.title = "Other";
    // Another page is already showing, so showScalePicker must leave it in place and add no
    // picker.
    modal.showPage (other, nullptr);
    actions->showScalePicker();
    EXPECT_EQ (shownPicker(), nullptr);

    modal.dismiss();
    actions->showScalePicker();
    ASSERT_TRUE (modal.isVisible());
    ASSERT_NE (shownPicker(), nullptr);
    // The picker is sized to the page's content height of 80.
    EXPECT_EQ (shownPicker()->getHeight(), 80);
}

TEST_F (PadMapActionsTest, ChoosingAScaleNotesTheEditRefreshesTheEditorAndClosesTheDialog)
{
    actions->updateScaleLabel();
    actions->showScalePicker();
    ASSERT_NE (shownPicker(), nullptr);

    // Cell 3 is Dorian in the scale order above.
    clickCell (*shownPicker(), 3);

    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 3);
    // After a choice the edit note carries the new scale, then comes the refresh, then the label;
    // no begin or push hook runs.
    EXPECT_EQ (log, juce::StringArray ("edit " + state(), "refresh, toggle " + getButtonStyle (aboveBelowToggle).icon,
                                       "label, current pad -1"));
    EXPECT_EQ (scaleButton.getTooltip(), "Scale: Dorian.");
    EXPECT_FALSE (modal.isVisible());

    log.clear();
    actions->showScalePicker();
    // Cancelling keeps the scale chosen before and calls no hook.
    modal.cancel();
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 3);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (PadMapActionsTest, APickerOutlivingItsEditorCallsNothing)
{
    // A panel made directly for scale 0 with the actions pointer, then sized so its cells have
    // positions.
    auto content = PadMapActions::createScalePickerPanel (actions.get(), 0);
    auto* picker = dynamic_cast<MivoScalePickerPanel*> (content.get());
    ASSERT_NE (picker, nullptr);
    picker->setSize (400, 80);

    actions.reset();
    // The actions are gone, so this click must reach no hook.
    clickCell (*picker, 4);

    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 4) << "the picker itself still stores the scale";
    EXPECT_TRUE (log.isEmpty());
}
