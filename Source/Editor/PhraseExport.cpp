/*
 * Writes the phrase for a MIDI drag-out into a temporary folder. exportPhrase first deletes phrase
 * files older than maxFileAgeMs. It then claims a free name by creating the file empty, writes the
 * phrase into it, and deletes the file again when the write fails.
 */
#include "Editor/PhraseExport.h"

#include "Platform/Platform.h"
#include "Processor/Views/PhraseFileView.h"

namespace PhraseExport
{
namespace
{
    // Far more names than drags can leave behind before the drag button deletes them.
    constexpr int maxNameAttempts = 1000;

    juce::String phraseFileName (int number)
    {
        // Number 1 gives filePrefix + fileSuffix; number 2 gives filePrefix + "(2)" + fileSuffix.
        return juce::String (filePrefix) + (number > 1 ? "(" + juce::String (number) + ")" : "") + fileSuffix;
    }

    // Exact case, also where file names and so the listing's wildcard ignore case.
    bool isPhraseFileName (const juce::String& fileName)
    {
        return fileName.startsWith (filePrefix) && fileName.endsWith (fileSuffix);
    }

}

void deleteOldPhraseFiles (const juce::File& folder, juce::int64 nowMs)
{
    const auto oldest = nowMs - maxFileAgeMs;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String (filePrefix) + "*" + fileSuffix,
                                                            juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (! isPhraseFileName (file.getFileName()))
            continue;

        // Only files with a known write time strictly before nowMs - maxFileAgeMs are deleted.
        if (const auto written = Platform::getRegularFileWriteTimeMs (file); written && *written < oldest)
            file.deleteFile();
    }
}

juce::File createFreshPhraseFile (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    // Creating the file is what claims the name, so a name already taken is skipped and the next
    // number is tried.
    for (int number = 1; number <= maxNameAttempts; ++number)
        if (const auto file = folder.getChildFile (phraseFileName (number)); Platform::createNewFile (file))
            return file;

    return {};
}

juce::File exportPhrase (const PhraseFileView& phrase, const juce::File& folder, juce::int64 nowMs)
{
    deleteOldPhraseFiles (folder, nowMs);

    // Old files are cleaned up even when there is no phrase to write.
    if (! phrase.hasRoot())
        return {};

    const auto file = createFreshPhraseFile (folder);

    if (file == juce::File())
        return {};

    if (phrase.writeTo (file))
        return file;

    file.deleteFile();
    return {};
}
}
