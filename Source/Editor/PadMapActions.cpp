/*
 * Carries out the buttons beside the pad grid: randomizing, clearing and reseeding the active pad
 * map, flipping the above/below direction, opening the scale dialog, and writing the phrase file
 * for the MIDI drag-out. The one-step actions bracket their edits between hooks.beginOneStepChange
 * and finishOneStepChange, which records the undo step and then refreshes the grid animation, the
 * preset label and the processor view. The direction flip instead notes a pending user edit. Which
 * of the two maps an edit hits follows the patch model's grid direction, read through isBelow. The
 * scale dialog's content reaches back through a weak reference, so its callbacks do nothing once
 * this object is gone.
 */
#include "Editor/PadMapActions.h"

#include "Controls/ButtonStyle.h"
#include "Controls/EmbeddedModal.h"
#include "Controls/GridPanel.h"
#include "Controls/MivoScalePickerPanel.h"
#include "Controls/ThemePalette.h"
#include "Editor/OptionalHook.h"
#include "Editor/PhraseExport.h"
#include "Platform/Platform.h"
#include "Processor/ParameterLayout.h"
#include "Processor/Views/PatchModelView.h"
#include "Processor/Views/PhraseFileView.h"

#include <array>

namespace
{
// Caps the walk's attempts, so a walk hemmed in by few allowed neighbours still ends, with fewer
// pads than its target.
constexpr int maxWalkSteps = 256;
constexpr int fewestTargetPads = 4, targetPadRange = 9; // 4..12 pads
// Chance per randomize that one more allowed pad is added after the walk; if that pad was already
// chosen, nothing changes.
constexpr double extraPadChance = 0.35;
constexpr int scaleDialogContentHeight = 80;

constexpr PadMask padBit (int pad)
{
    return PadMask (1) << pad;
}

constexpr bool contains (PadMask mask, int pad)
{
    return (mask & padBit (pad)) != 0;
}

// One step on the 7 x 7 layout: up, down, left or right, staying on the edge pad at the border.
int neighbourPad (int pad, int direction)
{
    // Example on the 7 x 7 layout: pad 10 is row 1, column 3; direction 0 gives row 0, so pad 3.
    // From pad 3, direction 0 gives row -1, which the clamp below turns back into pad 3.
    auto row = pad / PadMasks::gridSize, column = pad % PadMasks::gridSize;

    switch (direction)
    {
        case 0:
            --row;
            break;
        case 1:
            ++row;
            break;
        case 2:
            --column;
            break;
        default:
            ++column;
            break;
    }

    const auto last = PadMasks::gridSize - 1;
    return juce::jlimit (0, last, row) * PadMasks::gridSize + juce::jlimit (0, last, column);
}

// nextInt gives 0..maxDrawnSeed-1, so the +1 keeps every seed in 1..maxDrawnSeed and never 0.
int drawSeed (juce::Random& random)
{
    return random.nextInt (PadMapActions::maxDrawnSeed) + 1;
}
}

PadMapActions::PadMapActions (EditablePatchModel& patchModelToUse, const PhraseFileView& phraseFileToUse,
                              GridPanel& gridToUse, EmbeddedModal& modalToUse, juce::TextButton& scaleButtonToUse,
                              juce::Button& aboveBelowToggleToUse, EditorHooks hooksToUse)
    : temporaryFolder ([] { return Platform::getTemporaryFolder(); })
    , patchModel (patchModelToUse)
    , phraseFile (phraseFileToUse)
    , grid (gridToUse)
    , modal (modalToUse)
    , scaleButton (scaleButtonToUse)
    , aboveBelowToggle (aboveBelowToggleToUse)
    , hooks (std::move (hooksToUse))
{
}

//==============================================================================
void PadMapActions::randomizeCurrentMap()
{
    callIfSet (hooks.beginOneStepChange);
    // Seeded from the replaceable clock, so tests can fix it and get the same map and seed each
    // time.
    juce::Random random (currentTimeMillis());
    const auto below = isBelow();
    // The pads the current scale allows in the active direction.
    const auto allowed = scaleIntervalMask (patchModel.getScaleIndex(), below);

    storeActiveMap (below, generateRandomGrid (random, allowed));
    // The same generator goes on, so one click draws its map and its seed together.
    patchModel.setSeed (drawSeed (random));
    // Ends the suppression that beginOneStepChange started, so the map and the seed land in one
    // undo step.
    finishOneStepChange();
}

void PadMapActions::newSeed()
{
    callIfSet (hooks.beginOneStepChange);
    juce::Random random (currentTimeMillis());
    patchModel.setSeed (drawSeed (random));
    finishOneStepChange();
}

void PadMapActions::clearCurrentMap()
{
    callIfSet (hooks.beginOneStepChange);
    // The setter keeps the root pad.
    storeActiveMap (isBelow(), 0);
    finishOneStepChange();
}

void PadMapActions::toggleAboveBelow()
{
    // Noted before the flip, so the delayed commit makes the flip an undo step.
    callIfSet (hooks.noteUserEdit);

    // The new direction; setGridDirection stores 1 for below and 0 for above, which matches
    // isBelow's test for nonzero.
    const auto below = ! isBelow();
    patchModel.setGridDirection (below ? 1 : 0);
    grid.resetPlayAnimation();
    grid.showDirectionFlash (below);

    // Must come before refreshFromProcessor, or the refresh would skip the new direction as
    // already applied.
    callIfSet (hooks.resetCachedDirection);
    updateAboveBelowToggle();
    callIfSet (hooks.refreshFromProcessor);
    grid.repaint();
}

void PadMapActions::updateAboveBelowToggle()
{
    const auto below = isBelow();
    // One text serves as both the tooltip and the accessible title.
    const juce::String text = below ? "Pitches below the held note" : "Pitches above the held note";

    auto style = getButtonStyle (aboveBelowToggle);
    style.icon = below ? "chevron-down" : "chevron-up";
    style.iconOnly = true;
    style.iconBeforeText = true;
    setButtonStyle (aboveBelowToggle, style);
    aboveBelowToggle.setTooltip (text);
    aboveBelowToggle.setTitle (text);
}

//==============================================================================
void PadMapActions::showScalePicker()
{
    if (modal.isVisible())
        return;

    modal.showPage (createScalePickerPage(), nullptr);
}

DialogPageSpec PadMapActions::createScalePickerPage()
{
    DialogPageSpec page;
    page.title = "Mivo Scale";
    // The scale is captured when the page is built, so the picker opens on the scale that is
    // current then.
    page.contentFactory = [owner = juce::WeakReference<PadMapActions> (this), scale = patchModel.getScaleIndex()]
    { return createScalePickerPanel (owner, scale); };
    page.contentHeight = scaleDialogContentHeight;
    page.addButton ({ "Cancel", 0, false, false });
    page.defaultButtonId = 0;
    page.cancelButtonId = 0;
    page.escapeCancels = true;
    page.returnAccepts = true;
    return page;
}

std::unique_ptr<juce::Component> PadMapActions::createScalePickerPanel (juce::WeakReference<PadMapActions> owner,
                                                                        int scaleIndex)
{
    auto* actions = owner.get();

    if (actions == nullptr)
        return nullptr;

    // Picking writes the scale straight into the patch model. The chosen callback then refreshes
    // the labels. The last callback closes the dialog with result 1.
    auto panel = std::make_unique<MivoScalePickerPanel> (
        getScaleChoices(), [&patchModel = actions->patchModel] (int scale) { patchModel.setScaleIndex (scale); },
        scaleIndex,
        [owner] (int)
        {
            if (auto* alive = owner.get())
                alive->onScalePickerScaleChosen();
        },
        [owner]
        {
            if (auto* alive = owner.get())
                alive->modal.closeWithResult (1);
        });

    // Notes each edit in the picker as pending, so the scale change is committed later as an undo
    // step.
    panel->onUserEdit = [owner]
    {
        if (auto* alive = owner.get())
            callIfSet (alive->hooks.noteUserEdit);
    };

    return panel;
}

void PadMapActions::onScalePickerScaleChosen()
{
    // The processor view is refreshed before the labels that read the new scale.
    callIfSet (hooks.refreshFromProcessor);
    callIfSet (hooks.updatePresetLabel);
    updateScaleLabel();
}

void PadMapActions::updateScaleLabel()
{
    const auto scale = patchModel.getScaleIndex();

    scaleButton.setTooltip ("Scale: " + getScaleName (scale) + ".");
    // Scale index 0 gets the chromatic text colour; every other scale gets the normal scale
    // colour.
    scaleButton.setColour (juce::TextButton::textColourOffId,
                           scale == 0 ? ControlColours::chromaticScaleText : ControlColours::scaleText);
}

//==============================================================================
PadMask PadMapActions::generateRandomGrid (juce::Random& random, PadMask allowed)
{
    // Adding the root keeps at least one candidate, so the nextInt calls below never get a range
    // of zero.
    allowed |= PadMasks::rootPad;

    // Allowed pad indices in ascending order, so a random index into this array picks an allowed
    // pad.
    std::array<int, PadMasks::highestOffset + 1> candidates{};
    int numCandidates = 0;

    for (int pad = 0; pad <= PadMasks::highestOffset; ++pad)
        if (contains (allowed, pad))
            candidates[(size_t) numCandidates++] = pad;

    // Clamped to what is allowed: with only 3 allowed pads, a drawn target of 9 becomes 3.
    const auto target = juce::jmin (random.nextInt (targetPadRange) + fewestTargetPads, numCandidates);

    std::array<int, PadMasks::highestOffset + 1> chosen{};
    int numChosen = 0;
    PadMask chosenMask = 0;
    const auto choose = [&] (int pad)
    {
        chosen[(size_t) numChosen++] = pad;
        chosenMask |= padBit (pad);
    };

    choose (candidates[(size_t) random.nextInt (numCandidates)]);

    for (int step = 0; step < maxWalkSteps && numChosen < target; ++step)
    {
        // The walk grows from any pad already chosen, not only the last one, so the shape can
        // branch.
        const auto from = chosen[(size_t) random.nextInt (numChosen)];
        const auto to = neighbourPad (from, random.nextInt (4));

        // A step into a pad that is not allowed or already chosen is wasted, as is a step clamped
        // at the border, since it returns its own pad.
        if (contains (allowed, to) && ! contains (chosenMask, to))
            choose (to);
    }

    // This pad is drawn from all candidates, so it need not touch the walk.
    if (random.nextFloat() < extraPadChance)
        chosenMask |= padBit (candidates[(size_t) random.nextInt (numCandidates)]);

    // The root is added last because the walk may never have reached it.
    return chosenMask | PadMasks::rootPad;
}

//==============================================================================
juce::File PadMapActions::exportPhraseToTempFile()
{
    // Uses the replaceable folder and clock, so tests control both where the file goes and how old
    // files are judged.
    return PhraseExport::exportPhrase (phraseFile, temporaryFolder(), currentTimeMillis());
}

//==============================================================================
bool PadMapActions::isBelow() const
{
    return patchModel.getGridDirection() != 0;
}

void PadMapActions::storeActiveMap (bool below, PadMask mask)
{
    if (below)
        patchModel.setBelowGridMask (mask);
    else
        patchModel.setAboveGridMask (mask);
}

void PadMapActions::finishOneStepChange()
{
    // Called with true, so the change is recorded as one step when anything changed; an unset hook
    // is skipped.
    if (hooks.pushUndoSnapshot)
        hooks.pushUndoSnapshot (true);

    grid.resetPlayAnimation();
    callIfSet (hooks.updatePresetLabel);
    callIfSet (hooks.refreshFromProcessor);
}
