#pragma once

#include "Editor/BackgroundRequests.h"

#include <functional>

/** What a manifest request found: ok when the manifest was fetched and names a version. */
struct UpdateCheckResult
{
    bool ok = false;
    juce::String latestVersion;
    juce::String downloadUrl;
};

/** A manifest's download link for one platform: ok when the manifest names one on the maker's site. */
struct ArtifactLink
{
    bool ok = false;
    juce::String link;
};

/** Platform keys of the manifest: 0 "mac", 1 "win", 2 "linux"; the check asks for the one it was built for. */
enum UpdatePlatform
{
    updatePlatformMac = 0,
    updatePlatformWindows = 1,
    updatePlatformLinux = 2
};

#if JUCE_WINDOWS
constexpr int buildUpdatePlatform = updatePlatformWindows;
#elif JUCE_MAC
constexpr int buildUpdatePlatform = updatePlatformMac;
#else
constexpr int buildUpdatePlatform = updatePlatformLinux;
#endif

/** The manifest on the maker's web site, over HTTPS. */
juce::URL makerManifestUrl();

/** Fetches the manifest and reads it for the platform the plug-in was built for; not ok when either fails. */
UpdateCheckResult fetchUpdateManifest (MivoNetworkRequestState& state, const juce::URL& manifestUrl);
/** The latest version and the platform's download link of a manifest's text; the link is looked up under
    "artifacts", then under "downloads". Not ok without a version. */
UpdateCheckResult parseUpdateManifest (const juce::String& text, int platform);
/** The platform's link in an object of links, given either as text or as an object with a "url". */
ArtifactLink readArtifactUrl (const juce::var& container, int platform);

/** An absolute HTTPS link on the maker's web site (a bare path becomes one), or empty when the link is rejected. */
juce::String normaliseMakerSiteUrl (const juce::String& link);
/** Whether the address is an HTTPS one on the maker's web site. */
bool isMakerSiteUrl (const juce::URL& url);

/** -1, 0 or 1 as version a is older than, the same as or newer than b; missing parts count 0. */
int compareVersionStrings (const juce::String& a, const juce::String& b);

/** The editor's update check: one manifest request at a time on its own request pool, retried with a growing
    pause until one succeeds. Message thread only; the owner assigns both callbacks before the first start. */
class UpdateCheck
{
public:
    /** Only tests name another manifest address or shorter time limits. */
    explicit UpdateCheck (juce::URL manifestAddress = makerManifestUrl(), RequestTimeLimits limits = {});
    ~UpdateCheck();

    /** The version shown in the header, which the manifest's version is compared with. */
    std::function<juce::String()> getVersionText;
    /** Runs after every applied result, so the owner can switch the header's badge and refresh the info page. */
    std::function<void()> updateHeaderUpdateIndicator;

    void startUpdateCheck();
    /** The tick's last step: starts a check when none runs, none has succeeded and the retry pause is over. */
    void startUpdateCheckIfDue();
    /** Fails a request whose result is overdue; from the tick and when the editor becomes visible. */
    void sweepRequestTimeouts();
    /** The owner's destructor: ends every request without waiting more than 150 ms. */
    void shutdownRequests();

    void applyUpdateCheckResult (const UpdateCheckResult& result, bool available, const juce::String& link);

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getDownloadUrl() const noexcept { return downloadUrl; }

private:
    // Tests read the inner state through this (tests/unit/support/EditorTestAccess.h).
    friend struct EditorTestAccess;

    struct PostedResult
    {
        juce::WeakReference<UpdateCheck> owner;
        UpdateCheckResult result;
        bool available = false;
        juce::String link;
        juce::int64 serial = 0;
    };

    static void runUpdateCheckJob (juce::WeakReference<UpdateCheck> owner, const juce::String& version,
                                   const juce::URL& manifestAddress, MivoNetworkRequestState& state,
                                   juce::int64 serial);
    static void deliverUpdateCheckResult (const PostedResult& posted);
    void recordFailure (double now);

    BackgroundRequests requests;
    const juce::URL manifestUrl;

    bool updateCheckInFlight = false;
    bool updateCheckDone = false;
    bool updateAvailable = false;
    juce::String downloadUrl;
    int updateCheckFailures = 0;
    double updateRetryTimeMs = 0.0;
    double updateCheckDeadlineMs = 0.0;
    juce::int64 updateCheckSerial = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateCheck)
    JUCE_DECLARE_NON_COPYABLE (UpdateCheck)
};
