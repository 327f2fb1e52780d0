#pragma once

#include <juce_core/juce_core.h>

class PhraseFileView;

/** The phrase written for a MIDI drag-out: a fresh "Mivo1-phrase*.mid" file in a temporary folder. */
namespace PhraseExport
{
inline constexpr const char* filePrefix = "Mivo1-phrase";
inline constexpr const char* fileSuffix = ".mid";
/** Phrase files older than this are left over from earlier sessions. */
inline constexpr juce::int64 maxFileAgeMs = 86400000;

/** Deletes phrase files whose last write is more than maxFileAgeMs before nowMs. Only regular files directly in
    folder count: links (whatever they point to), folders and anything inside subfolders are left alone. A file
    that cannot be deleted stays. */
void deleteOldPhraseFiles (const juce::File& folder, juce::int64 nowMs);

/** Takes the first free name of "Mivo1-phrase.mid", "Mivo1-phrase(2).mid", ... by creating it empty; an invalid
    file when no name could be taken. */
juce::File createFreshPhraseFile (const juce::File& folder);

/** Cleans up old phrase files, then writes the current phrase into a fresh file of folder. With no key held, or
    when writing fails, nothing is left behind and the result is an invalid file (empty path). */
juce::File exportPhrase (const PhraseFileView& phrase, const juce::File& folder, juce::int64 nowMs);
}
