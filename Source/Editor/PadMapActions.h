#pragma once

#include "Controls/DialogPage.h"
#include "Processor/Engine/PadMask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EmbeddedModal;
class GridPanel;
class EditablePatchModel;
class PhraseFileView;

/** The editor's actions on the pad maps, the seed, the direction and the scale (the buttons beside the pad grid),
    the texts of the above/below toggle and the scale button, the scale dialog and the phrase file for the MIDI
    drag-out. The editor owns one and wires its buttons to it. Message thread only. */
class PadMapActions
{
public:
    /** What the editor and its edit history supply. Unset hooks are skipped. */
    struct EditorHooks
    {
        /** Commits an edit still pending as its own undo step, then suppresses edit tracking. */
        std::function<void()> beginOneStepChange;
        /** Records the change as one undo step (when record is set and anything changed) and ends the suppression. */
        std::function<void (bool record)> pushUndoSnapshot;
        /** Notes a user edit to be committed later; does nothing while tracking is suppressed. */
        std::function<void()> noteUserEdit;
        std::function<void()> updatePresetLabel;
        std::function<void()> refreshFromProcessor;
        /** Forgets the direction last applied to the pad grid, so the next refresh applies it again. */
        std::function<void()> resetCachedDirection;
    };

    /** Edits the pad maps, seed, direction and scale of patchModel and writes the drag-out from phraseFile. */
    PadMapActions (EditablePatchModel& patchModel, const PhraseFileView& phraseFile, GridPanel& grid,
                   EmbeddedModal& modal, juce::TextButton& scaleButton, juce::Button& aboveBelowToggle,
                   EditorHooks hooks);

    /** Random in-scale pads on the active map and a new seed, drawn from one generator; one undo step. */
    void randomizeCurrentMap();
    /** A new seed; the pad maps stay. One undo step. */
    void newSeed();
    /** Only the root pad stays on the active map; the other map and the seed stay. One undo step. */
    void clearCurrentMap();
    /** Switches between the map above and below the held note. Notes the change as a pending user edit first, so
        its onClick needs no edit notice of its own. */
    void toggleAboveBelow();
    void updateAboveBelowToggle();

    /** Opens the scale dialog, unless a dialog is showing. */
    void showScalePicker();
    void updateScaleLabel();
    /** The scale dialog's page, its content made for the scale current now. */
    DialogPageSpec createScalePickerPage();

    /** The scale dialog's content: a picker for scaleIndex whose callbacks reach the editor through owner. The
        owner is the editor's PadMapActions, so the reference empties when the editor goes; then there is no
        content and the callbacks of a picker still alive do nothing. */
    static std::unique_ptr<juce::Component> createScalePickerPanel (juce::WeakReference<PadMapActions> owner,
                                                                    int scaleIndex);

    /** A random walk over the allowed pads (the root always counts as allowed) from a random start, of 4 to 12
        pads, plus sometimes one more allowed pad anywhere; the result always holds the root. */
    static PadMask generateRandomGrid (juce::Random& random, PadMask allowed);

    /** Writes the current phrase to a fresh temporary file for the drag-out; an invalid file when no key is held
        or writing failed, so no drag starts. */
    juce::File exportPhraseToTempFile();

    /** The clock that seeds the random draws (ms since 1970) and dates the temporary files; replaceable in tests. */
    std::function<juce::int64()> currentTimeMillis = [] { return juce::Time::currentTimeMillis(); };
    /** Where phrase files go; replaceable in tests. */
    std::function<juce::File()> temporaryFolder;

    static constexpr int maxDrawnSeed = 999999;

private:
    bool isBelow() const;
    void storeActiveMap (bool below, PadMask mask);
    void finishOneStepChange();
    void onScalePickerScaleChosen();

    EditablePatchModel& patchModel;
    const PhraseFileView& phraseFile;
    GridPanel& grid;
    EmbeddedModal& modal;
    juce::TextButton& scaleButton;
    juce::Button& aboveBelowToggle;
    EditorHooks hooks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadMapActions)
    JUCE_DECLARE_NON_COPYABLE (PadMapActions)
};
