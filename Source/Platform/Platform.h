#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The few operating-system services the plug-in needs, in one place. */
namespace Platform
{
/** The user's application-data folder (on Linux the XDG config folder); not created here. */
juce::File getUserApplicationDataFolder();

/** The folder for temporary files. */
juce::File getTemporaryFolder();

/** Creates an empty file, failing when anything at all (a file, a folder, a link, even one pointing
    nowhere) already has that name: a name taken this way in a shared folder cannot be redirected.
*/
bool createNewFile (const juce::File& file);

/** Moves a file to a name that nothing has yet, in one step: fails, leaving both where they are, when anything
    already has that name or the file cannot be moved without copying (to another disk, out of a read-only folder).
*/
bool moveFileToFreeName (const juce::File& file, const juce::File& newFile);

/** The last-write time in ms since 1970 of a regular file, looked at without following links; nothing
    for a link, a folder, any other kind of entry, or one that cannot be read.
*/
std::optional<juce::int64> getRegularFileWriteTimeMs (const juce::File& file);

/** Gives the rest of the processor's time slice away, as a spin lock's back-off. */
void yieldThread() noexcept;
}
