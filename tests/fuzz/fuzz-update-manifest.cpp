// Reads arbitrary bytes as the update manifest, as a response body is read, for every platform. A result that is
// accepted must name a trimmed version, and a download link only where a browser would open the maker's site.

#include "FuzzHome.h"

#include "Controls/MakerSite.h"
#include "Editor/UpdateCheck.h"

namespace
{
// The host a browser takes from a link: after the scheme's slashes and up to the path, query or fragment, behind
// the last "@" and before the port. Tabs and line breaks anywhere are dropped first, as browsers drop them.
juce::String hostABrowserOpens (const juce::String& link)
{
    auto rest = link.removeCharacters ("\t\r\n").trim().fromFirstOccurrenceOf (":", false, false);

    while (rest.startsWithChar ('/') || rest.startsWithChar ('\\'))
        rest = rest.substring (1);

    const auto end = rest.indexOfAnyOf ("/\\?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);
    return authority.fromLastOccurrenceOf ("@", false, false).upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

void checkDownloadLink (const juce::String& link)
{
    if (link.isEmpty())
        return;

    const auto site = juce::String (getMakerSiteHost()).toLowerCase();
    const auto host = hostABrowserOpens (link);
    check (link.startsWithIgnoreCase ("https://"));
    check (host == site || host == "www." + site);
    check (normaliseMakerSiteUrl (link) == link);
}

void checkVersionOrder (const juce::String& version)
{
    check (compareVersionStrings (version, version) == 0);

    for (const auto* other : { "1.0.60", "", "99999999999999999999" })
        check (compareVersionStrings (version, other) == -compareVersionStrings (other, version));
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) 1 << 20));

    for (const auto platform : { updatePlatformMac, updatePlatformWindows, updatePlatformLinux })
    {
        const auto result = parseUpdateManifest (text, platform);

        if (! result.ok)
            continue;

        check (result.latestVersion.isNotEmpty() && result.latestVersion == result.latestVersion.trim());
        checkDownloadLink (result.downloadUrl);
        checkVersionOrder (result.latestVersion);
    }

    return 0;
}
