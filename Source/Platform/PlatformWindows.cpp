#include "Platform/Platform.h"

#include <shlobj.h>
#include <windows.h>

namespace Platform
{
namespace
{
    // Times of Windows files count 100 ns steps from 1601; ours count ms from 1970.
    constexpr juce::int64 fileTimeStepsPerMs = 10000;
    constexpr juce::int64 fileTimeStepsBefore1970 = 116444736000000000LL;

    juce::File fileFromPath (const wchar_t* path)
    {
        return juce::File (
            juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (path))));
    }

    std::wstring widePath (const juce::File& file)
    {
        return file.getFullPathName().toWideCharPointer();
    }
}

juce::File getUserApplicationDataFolder()
{
    wchar_t path[MAX_PATH] = {};

    // No creation: the folder is made only when a file is first written into it.
    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
        return {};

    return fileFromPath (path);
}

juce::File getTemporaryFolder()
{
    constexpr DWORD capacity = 2048;
    wchar_t path[capacity] = {};
    const auto length = GetTempPathW (capacity, path);

    if (length == 0 || length >= capacity)
        return {};

    return fileFromPath (path);
}

bool createNewFile (const juce::File& file)
{
    // CREATE_NEW fails on any existing name; not following reparse points keeps a link in place of the name
    // from sending the new file elsewhere.
    const auto handle = CreateFileW (widePath (file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    CloseHandle (handle);
    return true;
}

bool moveFileToFreeName (const juce::File& file, const juce::File& newFile)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing name fails the move; without MOVEFILE_COPY_ALLOWED so does
    // another volume.
    return MoveFileExW (widePath (file).c_str(), widePath (newFile).c_str(), 0) != FALSE;
}

std::optional<juce::int64> getRegularFileWriteTimeMs (const juce::File& file)
{
    // The attributes of a link are its own, not those of what it points to.
    WIN32_FILE_ATTRIBUTE_DATA info;

    if (! GetFileAttributesExW (widePath (file).c_str(), GetFileExInfoStandard, &info))
        return std::nullopt;

    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) !=
        0)
        return std::nullopt;

    const auto steps =
        (juce::int64) (((ULONGLONG) info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime);
    return (steps - fileTimeStepsBefore1970) / fileTimeStepsPerMs;
}

void yieldThread() noexcept
{
    Sleep (0);
}
}
