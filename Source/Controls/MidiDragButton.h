#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The icon button from which the current phrase is dragged out as a MIDI file. A click does nothing;
    a drag of more than 3 px hands a freshly written file to the system's drag, at most once per press.
*/
class MidiDragButton : public juce::TextButton
{
public:
    /** A chromeless icon-only button with its colours and title. Its tooltip, cursor and strength follow whether
        there is a phrase to drag, which only its owner knows. */
    explicit MidiDragButton (float iconSize);

    /** Writes the phrase and returns its file. */
    std::function<juce::File()> phraseFileProvider;

    /** Starts the system's file drag and calls onDragEnded when it ends; false when it could not start.
        Replaceable so tests never start a real drag. */
    std::function<bool (const juce::StringArray& files, std::function<void()> onDragEnded)> startFileDrag =
        [] (const juce::StringArray& files, std::function<void()> onDragEnded) {
            return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, nullptr,
                                                                               std::move (onDragEnded));
        };

    /** The host may still read the dropped file for a while, so it outlives the drag by five minutes. */
    static constexpr int fileDeletionDelayMs = 300000;

    /** Deletes the file at path after the delay, whether or not any button still exists. */
    static void deleteFileAfterDelay (const juce::String& path, int delayMs);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragButton)
};
