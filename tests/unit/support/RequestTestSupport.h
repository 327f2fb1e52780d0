#pragma once

#include "Controls/MakerSite.h"
#include "Editor/UpdateCheck.h"
#include "EditorTestAccess.h"
#include "LoopbackHttpServer.h"
#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <functional>

// Manifest texts, links and a recording update check for the request and update-check tests.
namespace RequestTestSupport
{
// What a busy machine, under a sanitizer too, may add to a wait the requests bound: well below the request's own
// connection and read limits (7 s and 9 s), which an unbounded wait would reach.
constexpr double busyMachineMarginMs = 3000.0;

inline std::string manifestText (const std::string& version)
{
    return "{\"latestVersion\": \"" + version +
           "\", \"artifacts\": {\"win\": \"/downloads/Mivo1-win.zip\", \"linux\": \"/downloads/Mivo1-linux.zip\"}}";
}

inline juce::String linuxDownloadLink()
{
    return juce::String ("https://") + getMakerSiteHost() + "/downloads/Mivo1-linux.zip";
}

// A server that answers every request with the same response.
inline LoopbackHttpServer::Handler answerWith (std::string response)
{
    return [response] (LoopbackHttpServer::Connection& connection) { connection.send (response); };
}

// An update check as the editor wires it, counting how often it asks for the header to be updated.
struct RecordingUpdateCheck
{
    explicit RecordingUpdateCheck (const juce::URL& manifestAddress, RequestTimeLimits limits = {},
                                   juce::String versionText = "1.0.60 Beta")
        : check (manifestAddress, limits)
    {
        check.getVersionText = [versionText] { return versionText; };
        check.updateHeaderUpdateIndicator = [this] { ++indicatorUpdates; };
    }

    bool runUntilIdle (int timeoutMs)
    {
        return pumpMessagesUntil ([this] { return ! EditorTestAccess::isInFlight (check); }, timeoutMs);
    }

    int indicatorUpdates = 0;
    UpdateCheck check;
};
}
