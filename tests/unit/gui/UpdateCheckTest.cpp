/*
 * Drives UpdateCheck against loopback HTTP servers and reads its private state through
 * EditorTestAccess. A successful check gets serial 1, and no later request is made once the result
 * is in. A failed request or a bad manifest counts as a failure, with a retry pause that doubles
 * from 30 s up to 300 s. Other tests cover the sweep failing a request past its deadline, a late
 * result being dropped only when a newer check has started, and the watchdog ending a stalled read
 * exactly once. Two RequestTimeLimits helpers tighten a single limit, so the mechanism under test
 * is the only one that can end the request.
 */
#include "EditorTestAccess.h"
#include "RequestTestSupport.h"

#include <gtest/gtest.h>

using namespace RequestTestSupport;

namespace
{
// Converts the pauses, which are given in seconds, to the milliseconds of the request clock.
constexpr double secondMs = 1000.0;

// Limits under which only the watchdog ends a stalled read, soon: the stream's own limits and the sweep's deadline lie
// far beyond it, and the stream may open well after its request started on a busy machine.
RequestTimeLimits quickWatchdog()
{
    RequestTimeLimits limits;
    limits.connectionTimeoutMs = 120000;
    limits.bodyReadLimitMs = 120000.0;
    // A read becomes stale after 400 ms and the watchdog's delay is 2 s, while the connection,
    // body and result limits of 120 s are never reached in these tests.
    limits.staleStreamAgeMs = 400.0;
    limits.watchdogDelayMs = 2000;
    limits.resultDeadlineMs = 120000.0;
    return limits;
}

// A deadline the sweep passes long before the watchdog would act.
RequestTimeLimits quickDeadline()
{
    RequestTimeLimits limits;
    // A 200 ms deadline is passed by the 250 ms of pumping the tests do, while a 60 s watchdog
    // delay keeps the watchdog out of the way.
    limits.resultDeadlineMs = 200.0;
    limits.watchdogDelayMs = 60000;
    return limits;
}

// The retry time is an absolute clock value, so it must lie between the clock before and after the
// failure, each plus the pause. For example, a 30 s pause with before at 1000 ms requires a retry
// time of at least 31000 ms.
void expectRetryPause (const UpdateCheck& check, double before, double after, double pauseSeconds)
{
    EXPECT_GE (EditorTestAccess::getRetryTimeMs (check), before + pauseSeconds * secondMs);
    EXPECT_LE (EditorTestAccess::getRetryTimeMs (check), after + pauseSeconds * secondMs);
}

TEST (UpdateCheck, ComparesTheManifestWithTheHeadersVersionAndThenStopsChecking)
{
    struct Case
    {
        std::string manifestVersion;
        bool available;
    };

    // Only versions above the header's count as updates: 1.0.60 and 1.0.59 do not. 1.1 does,
    // because its second part, 1, exceeds 0.
    const Case cases[] = { { "1.0.61", true }, { "1.0.60", false }, { "1.0.59", false }, { "1.1", true } };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server (answerWith (LoopbackHttpServer::response (200, manifestText (c.manifestVersion))));
        RecordingUpdateCheck recorded (server.url());
        auto& check = recorded.check;
        const auto before = requestClockMs();

        check.startUpdateCheck();

        // startUpdateCheck marks the check in flight and numbers it synchronously, before any
        // message loop runs.
        EXPECT_TRUE (EditorTestAccess::isInFlight (check));
        EXPECT_EQ (EditorTestAccess::getSerial (check), 1);
        // With the default limits, the result deadline lies at least 11 s after the start.
        EXPECT_GE (EditorTestAccess::getDeadlineMs (check), before + 11000.0);
        ASSERT_TRUE (recorded.runUntilIdle (5000)) << c.manifestVersion;
        EXPECT_TRUE (EditorTestAccess::isDone (check));
        EXPECT_EQ (check.isUpdateAvailable(), c.available) << c.manifestVersion;
        EXPECT_EQ (check.getDownloadUrl(), c.available ? linuxDownloadLink() : juce::String()) << c.manifestVersion;
        EXPECT_EQ (EditorTestAccess::getDeadlineMs (check), 0.0);
        EXPECT_EQ (EditorTestAccess::getFailureCount (check), 0);
        EXPECT_EQ (recorded.indicatorUpdates, 1);

        // After a success, neither the periodic tick nor a direct start makes a new request: the
        // serial stays 1 and the server has seen one request.
        check.startUpdateCheckIfDue();
        check.startUpdateCheck();

        EXPECT_FALSE (EditorTestAccess::isInFlight (check));
        EXPECT_EQ (EditorTestAccess::getSerial (check), 1);
        EXPECT_EQ (server.requestLines().size(), 1u);
    }
}

TEST (UpdateCheck, NoCheckStartsWithoutAVersionText)
{
    LoopbackHttpServer server (answerWith (LoopbackHttpServer::response (200, manifestText ("1.0.61"))));
    // A version text made only of spaces counts as no version.
    RecordingUpdateCheck recorded (server.url(), {}, "  ");

    recorded.check.startUpdateCheck();
    recorded.check.startUpdateCheckIfDue();

    EXPECT_FALSE (EditorTestAccess::isInFlight (recorded.check));
    // Serial 0 shows that not even a request number was taken.
    EXPECT_EQ (EditorTestAccess::getSerial (recorded.check), 0);
}

TEST (UpdateCheck, FailuresOfTheRequestOrTheManifestAreAppliedAsFailures)
{
    struct Case
    {
        const char* name;
        std::string response;
    };

    // The padding makes the body exceed the amount the fetch reads, so what it does read is cut
    // off.
    const std::string longManifest =
        "{\"latestVersion\": \"1.0.61\", \"padding\": \"" + std::string (300000, ' ') + "\"}";
    const Case cases[] = {
        { "not JSON", LoopbackHttpServer::response (200, "<html>Not here</html>") },
        { "no version", LoopbackHttpServer::response (200, "{\"artifacts\": {}}") },
        { "server error", LoopbackHttpServer::response (503, manifestText ("1.0.61")) },
        { "redirect", LoopbackHttpServer::response (301, "Moved", "Location: /moved/manifest.json\r\n") },
        { "cut at the limit", LoopbackHttpServer::response (200, longManifest) },
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server (answerWith (c.response));
        RecordingUpdateCheck recorded (server.url());
        auto& check = recorded.check;
        const auto before = requestClockMs();

        check.startUpdateCheck();

        ASSERT_TRUE (recorded.runUntilIdle (5000)) << c.name;
        EXPECT_FALSE (EditorTestAccess::isDone (check)) << c.name;
        EXPECT_FALSE (check.isUpdateAvailable()) << c.name;
        EXPECT_EQ (EditorTestAccess::getFailureCount (check), 1) << c.name;
        // The first failure gets the shortest pause, 30 s.
        expectRetryPause (check, before, requestClockMs(), 30);
        EXPECT_EQ (recorded.indicatorUpdates, 1) << c.name;
        EXPECT_EQ (server.requestLines().size(), 1u) << c.name;
    }

    // Nothing listens on this port, so the refused connection is applied as one failure too.
    RecordingUpdateCheck refused (
        juce::URL ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::refusedPort()) + "/manifest.json"));
    refused.check.startUpdateCheck();

    ASSERT_TRUE (refused.runUntilIdle (5000));
    EXPECT_EQ (EditorTestAccess::getFailureCount (refused.check), 1);
}

TEST (UpdateCheck, EachFailureWaitsLongerUpToFiveMinutesAndASuccessResetsTheCount)
{
    RecordingUpdateCheck recorded (
        juce::URL ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::refusedPort()) + "/manifest.json"));
    auto& check = recorded.check;
    // Each failure doubles the pause: 30, 60, 120 and 240 s. The next doubling, 480 s, is capped
    // at 300 s.
    const double pausesSeconds[] = { 30, 60, 120, 240, 300, 300, 300 };

    for (size_t i = 0; i < std::size (pausesSeconds); ++i)
    {
        const auto before = requestClockMs();
        // An empty, failed result is applied directly, the same way a failed job posts it.
        check.applyUpdateCheckResult ({}, false, {});

        EXPECT_EQ (EditorTestAccess::getFailureCount (check), (int) i + 1);
        expectRetryPause (check, before, requestClockMs(), pausesSeconds[i]);
        EXPECT_FALSE (EditorTestAccess::isDone (check));

        // Waiting: the tick starts nothing before the pause is over.
        check.startUpdateCheckIfDue();
        EXPECT_FALSE (EditorTestAccess::isInFlight (check));
    }

    // A success clears both the failure count and the retry time.
    check.applyUpdateCheckResult ({ true, "1.0.61", linuxDownloadLink() }, true, linuxDownloadLink());

    EXPECT_EQ (EditorTestAccess::getFailureCount (check), 0);
    EXPECT_EQ (EditorTestAccess::getRetryTimeMs (check), 0.0);
    EXPECT_TRUE (EditorTestAccess::isDone (check));
    EXPECT_TRUE (check.isUpdateAvailable());
    EXPECT_EQ (check.getDownloadUrl(), linuxDownloadLink());

    // A failure keeps what an earlier success found.
    check.applyUpdateCheckResult ({}, false, {});

    EXPECT_EQ (EditorTestAccess::getFailureCount (check), 1);
    EXPECT_TRUE (check.isUpdateAvailable());
    EXPECT_EQ (check.getDownloadUrl(), linuxDownloadLink());
    // The indicator is updated once for each applied result: seven failures, one success and one
    // more failure make nine.
    EXPECT_EQ (recorded.indicatorUpdates, (int) std::size (pausesSeconds) + 2);
}

TEST (UpdateCheck, TheSweepFailsARequestPastItsDeadlineWithTheSamePauses)
{
    // This server never answers, so only the sweep can end each request.
    LoopbackHttpServer server ([] (LoopbackHttpServer::Connection& connection) { connection.holdUntilClientCloses(); });
    RecordingUpdateCheck recorded (server.url(), quickDeadline());
    auto& check = recorded.check;
    const double pausesSeconds[] = { 30, 60, 120, 240, 300, 300 };

    for (size_t i = 0; i < std::size (pausesSeconds); ++i)
    {
        // A direct start makes a request even while the previous failure's pause is still running.
        // A sweep made at once finds it still inside its 200 ms deadline.
        check.startUpdateCheck();
        check.sweepRequestTimeouts();
        ASSERT_TRUE (EditorTestAccess::isInFlight (check));

        pumpMessagesFor (250);
        const auto before = requestClockMs();
        check.sweepRequestTimeouts();

        EXPECT_FALSE (EditorTestAccess::isInFlight (check));
        EXPECT_EQ (EditorTestAccess::getDeadlineMs (check), 0.0);
        EXPECT_EQ (EditorTestAccess::getFailureCount (check), (int) i + 1);
        expectRetryPause (check, before, requestClockMs(), pausesSeconds[i]);
    }

    // The sweep fails a request without touching the header.
    EXPECT_EQ (recorded.indicatorUpdates, 0);
}

// The first request's server answers only after its deadline; the second answers at once.
LoopbackHttpServer::Handler lateThenPromptServer (std::string lateVersion, std::string promptVersion,
                                                  std::atomic<int>& connections, std::atomic<bool>& lateAnswerSent)
{
    // fetch_add returns the value before the increment, so only the first connection sees 0. That
    // connection answers after 700 ms, well past the 200 ms deadline, and every later connection
    // answers at once.
    return [=, &connections, &lateAnswerSent] (LoopbackHttpServer::Connection& connection)
    {
        if (connections.fetch_add (1) == 0)
        {
            connection.pause (700);
            connection.send (LoopbackHttpServer::response (200, manifestText (lateVersion)));
            lateAnswerSent = true;
        }
        else
        {
            connection.send (LoopbackHttpServer::response (200, manifestText (promptVersion)));
        }
    };
}

// A first check that the sweep failed at its deadline; the server answers it (1.0.61) only later, a second request
// (1.0.60) at once. The server takes the first check's request before a second check can start, so that on a busy
// machine the second request is never taken for the first.
struct UpdateCheckLateAnswer : ::testing::Test
{
    void SetUp() override
    {
        check.startUpdateCheck();
        // The fixture waits for the server to take the first request before sweeping, so the late
        // answer always belongs to check 1.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return connections.load() > 0; }, 5000));
        pumpMessagesFor (250);
        check.sweepRequestTimeouts();
        ASSERT_EQ (EditorTestAccess::getFailureCount (check), 1);
    }

    std::atomic<int> connections{ 0 };
    std::atomic<bool> lateAnswerSent{ false };
    LoopbackHttpServer server{ lateThenPromptServer ("1.0.61", "1.0.60", connections, lateAnswerSent) };
    RecordingUpdateCheck recorded{ server.url(), quickDeadline() };
    UpdateCheck& check = recorded.check;
};

TEST_F (UpdateCheckLateAnswer, AResultThatArrivesAfterANewerCheckStartedIsDropped)
{
    // Check 2 gets the prompt 1.0.60 answer, which means no update and a failure count of 0. The
    // late 1.0.61 answer carries serial 1 and is dropped, so only one indicator update happens.
    check.startUpdateCheck();
    ASSERT_EQ (EditorTestAccess::getSerial (check), 2);
    ASSERT_TRUE (recorded.runUntilIdle (5000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lateAnswerSent.load(); }, 5000));
    // The extra pumping lets the late answer arrive and be dropped before the checks.
    pumpMessagesFor (300);

    EXPECT_TRUE (EditorTestAccess::isDone (check));
    EXPECT_FALSE (check.isUpdateAvailable());
    EXPECT_EQ (EditorTestAccess::getFailureCount (check), 0);
    EXPECT_EQ (recorded.indicatorUpdates, 1);
}

TEST_F (UpdateCheckLateAnswer, AResultPastItsDeadlineIsStillAppliedWhenNoNewerCheckStarted)
{
    // No newer check has started, so the late 1.0.61 answer is applied even though the sweep had
    // already failed its request, and the failure count returns to 0.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorded.indicatorUpdates > 0; }, 5000));

    EXPECT_TRUE (EditorTestAccess::isDone (check));
    EXPECT_TRUE (check.isUpdateAvailable());
    EXPECT_EQ (EditorTestAccess::getFailureCount (check), 0);
}

TEST (UpdateCheck, TheWatchdogEndsAReadThatStallsAndTheFailureIsAppliedOnce)
{
    struct Case
    {
        const char* name;
        LoopbackHttpServer::Handler handler;
    };

    // Two ways a read can stall: headers that promise 1000 bytes followed by nothing, or no answer
    // at all.
    const Case cases[] = {
        { "headers then silence",
          [] (LoopbackHttpServer::Connection& connection)
          {
              connection.send ("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
              connection.holdUntilClientCloses();
          } },
        { "no answer at all", [] (LoopbackHttpServer::Connection& connection) { connection.holdUntilClientCloses(); } },
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server (c.handler);
        RecordingUpdateCheck recorded (server.url(), quickWatchdog());
        auto& check = recorded.check;
        const auto start = requestClockMs();

        check.startUpdateCheck();

        // Nothing but the watchdog ends the read within the minute.
        ASSERT_TRUE (recorded.runUntilIdle (60000)) << c.name;
        // The read cannot end before it has reached the 400 ms stale age.
        EXPECT_GE (requestClockMs() - start, 400.0) << c.name;
        EXPECT_EQ (EditorTestAccess::getFailureCount (check), 1) << c.name;
        EXPECT_EQ (recorded.indicatorUpdates, 1) << c.name;

        pumpMessagesFor (500);
        // The watchdog's failure already ended the request, so the sweep finds nothing left to
        // fail and both counts stay at one.
        check.sweepRequestTimeouts();

        EXPECT_EQ (EditorTestAccess::getFailureCount (check), 1) << c.name;
        EXPECT_EQ (recorded.indicatorUpdates, 1) << c.name;
    }
}

TEST (UpdateCheck, WithTheRealLimitsTheWatchdogEndsATrickleAndTheSweepFindsNothingLeft)
{
    // Fast enough for the stream's low-speed limit, too slow to fill one read before the watchdog fires.
    LoopbackHttpServer server (
        [] (LoopbackHttpServer::Connection& connection)
        {
            // The header promises 1 000 000 bytes, and 128 bytes arrive every 250 ms, which is 512
            // bytes per second. The loop ends when a send or pause fails, that is, once the client
            // has closed the connection.
            connection.send ("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");

            while (connection.send (std::string (128, ' ')) && connection.pause (250))
            {
            }
        });
    RecordingUpdateCheck recorded (server.url());
    auto& check = recorded.check;
    const auto start = requestClockMs();

    check.startUpdateCheck();

    // Here nothing but the watchdog cancels the stalled read: the check ends at all, and not before the watchdog's
    // time (its timer may fire a few milliseconds early). How late it ends is a busy machine's matter.
    ASSERT_TRUE (recorded.runUntilIdle (60000));
    // The 9 s lower bound is the earliest time the watchdog acts under the real limits.
    EXPECT_GE (requestClockMs() - start, 9000.0);
    EXPECT_EQ (EditorTestAccess::getFailureCount (check), 1);
    EXPECT_EQ (recorded.indicatorUpdates, 1);

    // Pumping continues past 11.5 s, beyond the deadline of at least 11 s that the default limits
    // give. A request still in flight would therefore be failed by this sweep, and the unchanged
    // counts show that none was.
    pumpMessagesUntil ([&] { return requestClockMs() - start > 11500.0; }, 15000);
    check.sweepRequestTimeouts();

    EXPECT_EQ (EditorTestAccess::getFailureCount (check), 1);
    EXPECT_EQ (recorded.indicatorUpdates, 1);
}
}
