/*
 * Tests the pure helpers behind the update check. compareVersionStrings orders version texts.
 * normaliseMakerSiteUrl and isMakerSiteUrl accept links only on the maker's host. makerManifestUrl
 * gives the manifest address, and parseUpdateManifest reads the version and platform link from a
 * manifest. Each test is a table of cases checked in a loop, with the input streamed into any
 * failure message. The host comes from getMakerSiteHost, so the cases hold whatever host is
 * configured.
 */
#include "Controls/MakerSite.h"
#include "Editor/UpdateCheck.h"

#include <gtest/gtest.h>

namespace
{
// Read once, when the namespace's statics are initialised, and shared by all the tables below.
const juce::String host (getMakerSiteHost());

TEST (CompareVersionStrings, OrdersVersionsByTheNumbersOfTheirParts)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };

    // The cases show the rules. Parts are compared as numbers, so 1.10 is above 1.9, and missing
    // parts count as 0, so 1.2 equals 1.2.0. A leading "v", surrounding whitespace and any text
    // after a part's digits ("b3", " Beta") are ignored. Empty or non-numeric parts count as 0,
    // and an empty string equals 0.0 but is below 1. An overlong number is above 1, yet two
    // different overlong numbers compare equal.
    const Case cases[] = {
        { "1.0.61", "1.0.60", 1 },
        { "1.0.60", "1.0.61", -1 },
        { "1.0.60", "1.0.60", 0 },
        { "1.2", "1.2.0", 0 },
        { "1.2.0", "1.2", 0 },
        { "1.10", "1.9", 1 },
        { "v2.0", "1.9", 1 },
        { "1.0.60b3", "1.0.60", 0 },
        { "1.0.60.1", "1.0.60", 1 },
        { "1.0.60", "1.0.60 Beta", 0 },
        { "1.0.61", "1.0.60 Beta", 1 },
        { "  1.0.61\n", "1.0.60", 1 },
        { "1..2", "1.0.2", 0 },
        { "1.x", "1.0", 0 },
        { "", "", 0 },
        { "", "0.0", 0 },
        { "", "1", -1 },
        { "99999999999999999999999999", "1", 1 },
        { "99999999999999999999999999", "99999999999999999999999998", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (compareVersionStrings (c.a, c.b), c.expected) << "\"" << c.a << "\" against \"" << c.b << "\"";
}

TEST (MakerSiteUrl, KeepsOnlyHttpsLinksOnTheMakersHost)
{
    struct Case
    {
        juce::String link;
        juce::String expected;
    };

    const auto upperHost = host.toUpperCase();
    const Case cases[] = {
        { "/downloads/Mivo1.zip", "https://" + host + "/downloads/Mivo1.zip" },
        { "downloads/Mivo1.zip", "https://" + host + "/downloads/Mivo1.zip" },
        { "  /downloads/Mivo1.zip\n", "https://" + host + "/downloads/Mivo1.zip" },
        { "https://" + host + "/d/Mivo1.zip", "https://" + host + "/d/Mivo1.zip" },
        { "https://www." + host + "/d", "https://www." + host + "/d" },
        { "HTTPS://WWW." + upperHost + "/D", "HTTPS://WWW." + upperHost + "/D" },
        { "https://" + host + ":8443/d", "https://" + host + ":8443/d" },
        { "https://" + host, "https://" + host },
        { "https://" + host + "/d?from=https://other.example", "https://" + host + "/d?from=https://other.example" },
        { "", "" },
        { "   ", "" },
        { "http://" + host + "/d", "" },
        { "HTTP://" + host + "/d", "" },
        { "https://other.example/d", "" },
        { "https://other.example/" + host, "" },
        { "https://user@" + host + "/d", "" },
        { "https://" + host + ":secret@other.example/d", "" },
        { "https://" + host + "@other.example/d", "" },
        { "https://" + host + "\\@other.example/d", "" },
        { "https://" + host + ".other.example/d", "" },
        { "https://other" + host + "/d", "" },
        { "https://www.www." + host + "/d", "" },
        { "https://" + host + ":443x/d", "" },
        { "https:// " + host + "/d", "" },
        { "https://\t\v" + host + "/d", "" },
        { "https://" + host + " :443/d", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (normaliseMakerSiteUrl (c.link), c.expected) << "\"" << c.link << "\"";
        // Only a link that is already absolute passes as it stands.
        EXPECT_EQ (isMakerSiteUrl (juce::URL (c.link)), c.expected.isNotEmpty() && c.expected == c.link)
            << "\"" << c.link << "\"";
    }

    // An empty URL is never taken for a maker-site link.
    EXPECT_FALSE (isMakerSiteUrl (juce::URL()));
}

TEST (MakerSiteUrl, TheManifestIsFetchedOverHttpsFromTheMakersHost)
{
    const auto manifest = makerManifestUrl();

    // The manifest path is fixed below the host, and the full string must match exactly.
    EXPECT_EQ (manifest.toString (true), "https://" + host + "/content/plugins/Mivo1/manifest.json");
    EXPECT_TRUE (isMakerSiteUrl (manifest));
}

TEST (ParseUpdateManifest, ReadsTheVersionAndTheLinkForThePlatform)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int platform;
        bool ok;
        juce::String version;
        juce::String link;
    };

    const auto good = "https://" + host + "/good.zip";
    // The root must be an object whose latestVersion is neither empty nor blank; the version is
    // trimmed, and a number version is read as text. The link comes from "artifacts" before
    // "downloads", under the platform's key ("linux", "win"). It may be a string or an object with
    // a "url", and it is made absolute. A link that is rejected, of the wrong type, or under an
    // "artifacts" that is not an object falls through to "downloads". An unknown platform gets no
    // link, and 200 000 levels of nesting fail the parse.
    const Case cases[] = {
        { "not JSON", "latestVersion: 1.0.61", updatePlatformLinux, false, "", "" },
        { "empty text", "", updatePlatformLinux, false, "", "" },
        { "array root", "[{\"latestVersion\": \"1.0.61\"}]", updatePlatformLinux, false, "", "" },
        { "string root", "\"1.0.61\"", updatePlatformLinux, false, "", "" },
        { "missing version", "{\"artifacts\": {\"linux\": \"/good.zip\"}}", updatePlatformLinux, false, "", "" },
        { "empty version", "{\"latestVersion\": \"\"}", updatePlatformLinux, false, "", "" },
        { "blank version", "{\"latestVersion\": \" \\t\"}", updatePlatformLinux, false, "", "" },
        { "no links", "{\"latestVersion\": \" 1.0.61 \"}", updatePlatformLinux, true, "1.0.61", "" },
        { "number version", "{\"latestVersion\": 2}", updatePlatformLinux, true, "2", "" },
        { "string link", "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"linux\": \"/good.zip\"}}",
          updatePlatformLinux, true, "1.0.61", good },
        { "object link", "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"win\": {\"url\": \"good.zip\"}}}",
          updatePlatformWindows, true, "1.0.61", good },
        { "other platform only", "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"win\": \"/good.zip\"}}",
          updatePlatformLinux, true, "1.0.61", "" },
        { "rejected artifact, good download",
          "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"linux\": \"http://" + host +
              "/bad.zip\"}, \"downloads\": {\"linux\": {\"url\": \"/good.zip\"}}}",
          updatePlatformLinux, true, "1.0.61", good },
        { "artifact of another type, good download",
          "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"linux\": 7}, \"downloads\": {\"linux\": \"/good.zip\"}}",
          updatePlatformLinux, true, "1.0.61", good },
        { "artifacts not an object",
          "{\"latestVersion\": \"1.0.61\", \"artifacts\": [\"/bad.zip\"], \"downloads\": {\"linux\": \"/good.zip\"}}",
          updatePlatformLinux, true, "1.0.61", good },
        { "artifact wins over download",
          "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"linux\": \"/good.zip\"}, \"downloads\": {\"linux\": "
          "\"/other.zip\"}}",
          updatePlatformLinux, true, "1.0.61", good },
        { "both rejected",
          "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"linux\": \"https://other.example/a\"}, \"downloads\": "
          "{\"linux\": {\"url\": \"http://" +
              host + "/b\"}}}",
          updatePlatformLinux, true, "1.0.61", "" },
        { "unknown platform", "{\"latestVersion\": \"1.0.61\", \"artifacts\": {\"linux\": \"/good.zip\"}}", 7, true,
          "1.0.61", "" },
        { "nested too deep",
          "{\"latestVersion\": \"1.0.61\", \"extra\": " + juce::String::repeatedString ("[", 200000) +
              juce::String::repeatedString ("]", 200000) + "}",
          updatePlatformLinux, false, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto result = parseUpdateManifest (c.text, c.platform);

        EXPECT_EQ (result.ok, c.ok) << c.name;
        EXPECT_EQ (result.latestVersion, c.version) << c.name;
        EXPECT_EQ (result.downloadUrl, c.link) << c.name;
    }
}
}
