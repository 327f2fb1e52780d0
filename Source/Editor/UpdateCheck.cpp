/*
 * Looks for a newer version by fetching a JSON manifest from the maker's site on a background
 * request pool. startUpdateCheck stamps a serial and a deadline and queues runUpdateCheckJob,
 * which fetches, parses and compares off the message thread. It posts a PostedResult back with
 * callAsync. deliverUpdateCheckResult drops it when the owner is gone or its serial is stale, and
 * otherwise applyUpdateCheckResult records success or a failure with a growing pause.
 * sweepRequestTimeouts fails overdue requests so startUpdateCheckIfDue can retry. Manifest links
 * are kept only when they are HTTPS on the maker's host.
 */
#include "Editor/UpdateCheck.h"

#include "Controls/MakerSite.h"
#include "Editor/OptionalHook.h"
#include "Processor/UntrustedJson.h"

namespace
{
// Longer digit runs in a version compare as this value, so no run can overflow.
constexpr juce::int64 maxVersionPartValue = 1000000000000000;

// Read once, then trimmed and lowercased, so it can be compared with the lowercased host in
// hasMakerSiteAuthority.
const juce::String& makerSiteHost()
{
    static const juce::String host = juce::String (getMakerSiteHost()).trim().toLowerCase();
    return host;
}

// The one place where JSON from outside is parsed: screened for nesting and numbers before JUCE's reader sees it.
juce::var parseOutsideJson (const juce::String& text)
{
    // Text that fails screening or parsing gives a void var, which has no dynamic object, so
    // parseUpdateManifest returns not ok.
    return parseUntrustedJson (text).value_or (juce::var());
}

const char* platformKey (int platform)
{
    // Any other number gives nullptr, which readArtifactUrl treats as having no link.
    switch (platform)
    {
        case updatePlatformMac:
            return "mac";
        case updatePlatformWindows:
            return "win";
        case updatePlatformLinux:
            return "linux";
        default:
            return nullptr;
    }
}

bool isDecimalDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// The number formed by the first run of decimal digits; 0 when there is none.
juce::int64 versionPartValue (const juce::String& part)
{
    auto p = part.getCharPointer();

    // Skips leading non-digits: "rc2" counts 2 and "beta" counts 0.
    while (! p.isEmpty() && ! isDecimalDigit (*p))
        ++p;

    juce::int64 value = 0;

    // Clamped at each step, so value * 10 stays at most 1e16, well inside int64; a run of 20
    // digits reads as the cap.
    for (; ! p.isEmpty() && isDecimalDigit (*p); ++p)
        value = juce::jmin (value * 10 + (*p - '0'), maxVersionPartValue);

    return value;
}

// The text between "://" and the path. A browser takes anything before an "@" as a user name and goes to the
// host after it, so a link whose authority holds one (or a backslash) names no host this check can vouch for.
// Blanks and control characters around the host are not ours to drop: a browser drops some and refuses others.
bool hasMakerSiteAuthority (const juce::String& address)
{
    auto authority = address.fromFirstOccurrenceOf ("://", false, false);

    while (authority.startsWithChar ('/'))
        authority = authority.substring (1);

    authority = authority.upToFirstOccurrenceOf ("/", false, false);

    if (authority.containsAnyOf ("@\\"))
        return false;

    const auto host = authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    const auto port = authority.fromFirstOccurrenceOf (":", false, false);

    // An empty port passes containsOnly, so a host without a port is accepted.
    return port.containsOnly ("0123456789") && (host == makerSiteHost() || host == "www." + makerSiteHost());
}

double retryPauseMs (int failuresBefore)
{
    // Doubles from 30 s: 0 failures give 30000 ms, then 60000, 120000 and 240000; 4 or more would
    // give 480000, which is capped at 300000.
    return juce::jmin (30000.0 * (double) (1 << juce::jmin (failuresBefore, 4)), 300000.0);
}
}

juce::URL makerManifestUrl()
{
    return juce::URL ("https://" + makerSiteHost() + "/content/plugins/Mivo1/manifest.json");
}

UpdateCheckResult fetchUpdateManifest (MivoNetworkRequestState& state, const juce::URL& manifestUrl)
{
    const auto response = fetchRequestResponse (state, manifestUrl);
    // A failed response gives a default result, which is not ok.
    return response.ok ? parseUpdateManifest (response.body, buildUpdatePlatform) : UpdateCheckResult();
}

UpdateCheckResult parseUpdateManifest (const juce::String& text, int platform)
{
    const auto root = parseOutsideJson (text);
    auto* manifest = root.getDynamicObject();

    if (manifest == nullptr)
        return {};

    const auto version = manifest->getProperty ("latestVersion").toString().trim();

    if (version.isEmpty())
        return {};

    // "downloads" is read only when "artifacts" gives no acceptable link; a manifest with a
    // version but no link is still ok, with an empty link.
    auto artifact = readArtifactUrl (manifest->getProperty ("artifacts"), platform);

    if (! artifact.ok)
        artifact = readArtifactUrl (manifest->getProperty ("downloads"), platform);

    return { true, version, artifact.link };
}

ArtifactLink readArtifactUrl (const juce::var& container, int platform)
{
    const auto* key = platformKey (platform);
    auto* links = container.getDynamicObject();

    if (key == nullptr || links == nullptr || ! links->hasProperty (key))
        return {};

    const auto member = links->getProperty (key);
    juce::String link;

    // Any other kind of member leaves the link empty, so the result is not ok.
    if (member.isString())
        link = normaliseMakerSiteUrl (member.toString());
    else if (auto* entry = member.getDynamicObject())
        link = normaliseMakerSiteUrl (entry->getProperty ("url").toString());

    return { link.isNotEmpty(), link };
}

juce::String normaliseMakerSiteUrl (const juce::String& link)
{
    auto absolute = link.trim();

    if (absolute.isEmpty())
        return {};

    if (! absolute.startsWithIgnoreCase ("https://") && ! absolute.startsWithIgnoreCase ("http://"))
        absolute = "https://" + makerSiteHost() + (absolute.startsWithChar ('/') ? "" : "/") + absolute;

    return isMakerSiteUrl (juce::URL (absolute)) ? absolute : juce::String();
}

bool isMakerSiteUrl (const juce::URL& url)
{
    return ! url.isEmpty() && url.getScheme().equalsIgnoreCase ("https") &&
           hasMakerSiteAuthority (url.toString (false));
}

int compareVersionStrings (const juce::String& a, const juce::String& b)
{
    // "1.10" against "1.9" gives 10 > 9, so 1; "1.2" against "1.2.0" gives 0.
    const auto partsA = juce::StringArray::fromTokens (a.trim(), ".", "");
    const auto partsB = juce::StringArray::fromTokens (b.trim(), ".", "");

    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        // A missing part reads as an empty text, which counts 0.
        const auto valueA = versionPartValue (partsA[i]);
        const auto valueB = versionPartValue (partsB[i]);

        if (valueA != valueB)
            return valueA < valueB ? -1 : 1;
    }

    return 0;
}

UpdateCheck::UpdateCheck (juce::URL manifestAddress, RequestTimeLimits limits)
    : requests (limits)
    , manifestUrl (std::move (manifestAddress))
{
}

UpdateCheck::~UpdateCheck()
{
    shutdownRequests();
}

void UpdateCheck::startUpdateCheck()
{
    // After one success this object never checks again.
    if (updateCheckInFlight || updateCheckDone)
        return;

    // Without a version callback, or with an empty version, no check starts.
    const auto version = getVersionText ? getVersionText().trim() : juce::String();

    if (version.isEmpty() || ! requests.isAccepting())
        return;

    updateCheckInFlight = true;
    updateCheckDeadlineMs = requestClockMs() + requests.getLimits().resultDeadlineMs;
    // Each start gets a new serial; a delivered result must carry the latest one to be applied.
    const auto serial = ++updateCheckSerial;

    // The job runs on a pool thread and holds only a weak reference to this object, together with
    // copies of the version and the address.
    requests.start ([owner = juce::WeakReference<UpdateCheck> (this), version, address = manifestUrl,
                     serial] (MivoNetworkRequestState& state)
                    { runUpdateCheckJob (owner, version, address, state, serial); });
}

void UpdateCheck::startUpdateCheckIfDue()
{
    // The retry time starts at 0, so the first call starts a check at once.
    if (! updateCheckInFlight && ! updateCheckDone && updateRetryTimeMs <= requestClockMs())
        startUpdateCheck();
}

void UpdateCheck::sweepRequestTimeouts()
{
    const auto now = requestClockMs();

    // A deadline of 0 means none is pending.
    if (! updateCheckInFlight || updateCheckDeadlineMs <= 0.0 || updateCheckDeadlineMs > now)
        return;

    // A result that arrives late, before any new start, still has the current serial and is
    // applied.
    updateCheckInFlight = false;
    updateCheckDeadlineMs = 0.0;
    recordFailure (now);
    requests.abortStaleStreams();
}

void UpdateCheck::shutdownRequests()
{
    requests.shutdown();
}

void UpdateCheck::applyUpdateCheckResult (const UpdateCheckResult& result, bool available, const juce::String& link)
{
    if (result.ok)
    {
        // Done blocks every later start.
        updateCheckDone = true;
        updateCheckFailures = 0;
        updateRetryTimeMs = 0.0;
        updateAvailable = available;
        downloadUrl = link;
    }
    else
    {
        updateCheckDone = false;
        recordFailure (requestClockMs());
    }

    // Runs after both success and failure.
    callIfSet (updateHeaderUpdateIndicator);
}

void UpdateCheck::runUpdateCheckJob (juce::WeakReference<UpdateCheck> owner, const juce::String& version,
                                     const juce::URL& manifestAddress, MivoNetworkRequestState& state,
                                     juce::int64 serial)
{
    const auto result = fetchUpdateManifest (state, manifestAddress);
    // Only a strictly newer version counts; a manifest naming the same version leaves the download
    // link empty.
    const auto available = result.ok && compareVersionStrings (result.latestVersion, version) > 0;
    const PostedResult posted{ std::move (owner), result, available, available ? result.downloadUrl : juce::String(),
                               serial };

    // Dropped when no message loop is left to take it.
    juce::MessageManager::callAsync ([posted] { deliverUpdateCheckResult (posted); });
}

void UpdateCheck::deliverUpdateCheckResult (const PostedResult& posted)
{
    // get() gives null once the object is destroyed; this runs on the message thread, where
    // destruction also happens.
    auto* check = posted.owner.get();

    // Gone with its editor, or overtaken by a newer request after this one's deadline passed.
    if (check == nullptr || posted.serial != check->updateCheckSerial)
        return;

    check->updateCheckInFlight = false;
    check->updateCheckDeadlineMs = 0.0;
    check->applyUpdateCheckResult (posted.result, posted.available, posted.link);
}

void UpdateCheck::recordFailure (double now)
{
    // The pause uses the count from before the increment, so the first failure waits 30 s.
    updateRetryTimeMs = now + retryPauseMs (updateCheckFailures);
    ++updateCheckFailures;
}
