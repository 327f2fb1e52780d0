/*
 * Linux forms of the Platform services; creation, moving and time lookups use POSIX calls that act
 * on the name itself.
 */
#include "Platform/Platform.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Platform
{
juce::File getUserApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getTemporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

bool createNewFile (const juce::File& file)
{
    // O_CREAT with O_EXCL fails when the name exists, even as a dangling link; 0644 is further
    // limited by the umask.
    const auto handle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (handle < 0)
        return false;

    ::close (handle);
    return true;
}

bool moveFileToFreeName (const juce::File& file, const juce::File& newFile)
{
    // RENAME_NOREPLACE makes the call fail rather than overwrite, and a rename never copies across
    // file systems.
    return ::renameat2 (AT_FDCWD, file.getFullPathName().toRawUTF8(), AT_FDCWD, newFile.getFullPathName().toRawUTF8(),
                        RENAME_NOREPLACE) == 0;
}

std::optional<juce::int64> getRegularFileWriteTimeMs (const juce::File& file)
{
    struct stat info;

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    // 5 s and 250000000 ns give 5000 + 250 = 5250 ms.
    return (juce::int64) info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000;
}

void yieldThread() noexcept
{
    std::this_thread::yield();
}
}
