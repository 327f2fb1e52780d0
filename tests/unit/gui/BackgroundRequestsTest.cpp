/*
 * Tests HTTP fetches against a loopback server from RequestTestSupport: which statuses count as
 * success, how a long body is cut, failures, cancellation through the shutdown flag and
 * abortStaleRequests, the body read time limit, and how BackgroundRequests and RequestThreadPool
 * shut down. Each MivoNetworkRequestState keeps its open streams under its lock, and every fetch
 * must leave that list empty when it returns. Background fetches run through std::async or the
 * pool, and the tests poll with waitFor.
 */
#include "RequestTestSupport.h"

#include <gtest/gtest.h>

#include <future>

using namespace RequestTestSupport;

namespace
{
// Runs a fetch on a thread of its own, as a pool thread would.
std::future<RequestResponse> fetchInBackground (MivoNetworkRequestState& state, const juce::URL& address)
{
    // The state is captured by reference, so it must outlive the future; the address is copied.
    return std::async (std::launch::async, [&state, address] { return fetchRequestResponse (state, address); });
}

size_t openStreamCount (MivoNetworkRequestState& state)
{
    // Fetches on other threads add and remove streams, so the list is read under the same lock.
    const juce::ScopedLock sl (state.lock);
    return state.streams.size();
}

// Time limits a loaded machine cannot reach, for the tests of sizes and statuses: there a sanitized build on a busy
// machine may read for seconds what a quiet one reads in milliseconds.
RequestTimeLimits roomyLimits()
{
    RequestTimeLimits limits;
    limits.connectionTimeoutMs = 120000;
    limits.bodyReadLimitMs = 120000.0;
    return limits;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    // Polls every 5 ms until the condition holds or the time runs out, and returns whether it
    // held.
    return waitUntil (
        condition, [] { juce::Thread::sleep (5); }, std::chrono::milliseconds (timeoutMs));
}

TEST (FetchRequestResponse, ReadsTheBodyAndAcceptsStatusesBelow400WithoutFollowingRedirects)
{
    struct Case
    {
        int status;
        std::string extraHeaders;
        bool ok;
    };

    // The 302 carries a Location, yet only one request line may reach the server and the 302's own
    // body is returned.
    const Case cases[] = {
        { 200, "", true },  { 302, "Location: /elsewhere/manifest.json\r\n", true },
        { 399, "", true },  { 404, "", false },
        { 500, "", false },
    };

    for (const auto& c : cases)
    {
        const std::string body = "{\"latestVersion\": \"1.0.61\"}";
        LoopbackHttpServer server (answerWith (LoopbackHttpServer::response (c.status, body, c.extraHeaders)));
        MivoNetworkRequestState state (roomyLimits());

        const auto response = fetchRequestResponse (state, server.url());

        EXPECT_EQ (response.ok, c.ok) << c.status;
        EXPECT_EQ (response.statusCode, c.status);
        EXPECT_EQ (response.body, juce::String (body)) << c.status;
        EXPECT_EQ (server.requestLines(),
                   std::vector<std::string>{ "GET /content/plugins/Mivo1/manifest.json HTTP/1.1" })
            << c.status;
        // Every fetch removes its stream, whatever the status.
        EXPECT_EQ (openStreamCount (state), 0u);
    }
}

TEST (FetchRequestResponse, CutsALongBodyAfterTheReadThatCrossesTheLimit)
{
    struct Case
    {
        size_t served;
        size_t kept;
    };

    // A body up to one byte past the limit is kept whole; a longer one keeps exactly
    // maxResponseBodyBytes + 4096 bytes, e.g. 300000 served still keeps that many.
    const Case cases[] = {
        { 1000, 1000 },
        { (size_t) maxResponseBodyBytes, (size_t) maxResponseBodyBytes },
        { (size_t) maxResponseBodyBytes + 1, (size_t) maxResponseBodyBytes + 1 },
        { 300000, (size_t) maxResponseBodyBytes + 4096 },
        { 2000000, (size_t) maxResponseBodyBytes + 4096 },
    };

    for (const auto& c : cases)
    {
        std::string body;

        // Cycling letters make a misplaced or repeated chunk show up in the comparison with the
        // prefix.
        for (size_t i = 0; i < c.served; ++i)
            body += (char) ('a' + i % 26);

        LoopbackHttpServer server (answerWith (LoopbackHttpServer::response (200, body)));
        MivoNetworkRequestState state (roomyLimits());

        const auto response = fetchRequestResponse (state, server.url());

        // The bodies are too long to print whole.
        EXPECT_TRUE (response.ok) << c.served;
        EXPECT_EQ ((size_t) response.body.length(), c.kept) << c.served;
        EXPECT_TRUE (response.body == juce::String (body.substr (0, c.kept))) << c.served;
    }
}

TEST (FetchRequestResponse, FailsOnARefusedPortOrABodyCutShort)
{
    MivoNetworkRequestState state;
    const auto refused = fetchRequestResponse (
        state, juce::URL ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::refusedPort()) + "/manifest.json"));

    EXPECT_FALSE (refused.ok);
    // With no connection there is no status, so it stays 0.
    EXPECT_EQ (refused.statusCode, 0);

    // The server promises more than it sends, then closes the connection.
    LoopbackHttpServer server (
        [] (LoopbackHttpServer::Connection& connection)
        { connection.send ("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"latestVersion\": \"1.0.61\"}"); });
    const auto shortBody = fetchRequestResponse (state, server.url());

    EXPECT_FALSE (shortBody.ok);
    // The 200 status is kept, but a body shorter than its Content-Length is not ok.
    EXPECT_EQ (shortBody.statusCode, 200);
}

TEST (FetchRequestResponse, AStreamOpenedAfterShutdownIsCancelledBeforeItConnects)
{
    LoopbackHttpServer server (answerWith (LoopbackHttpServer::response (200, "{}")));
    MivoNetworkRequestState state;
    // Shutdown is set before the fetch, so its stream must be cancelled before it connects.
    state.shutdown = true;

    const auto response = fetchRequestResponse (state, server.url());

    EXPECT_FALSE (response.ok);
    EXPECT_EQ (openStreamCount (state), 0u);
    // The 100 ms grace lets a request that did get out reach the server before the check.
    juce::Thread::sleep (100);
    EXPECT_TRUE (server.requestLines().empty());
}

TEST (AbortStaleRequests, CancelsOnlyStreamsOfTheGivenAgeAndEndsTheirBlockedRead)
{
    std::atomic<bool> clientClosed{ false };
    LoopbackHttpServer server (
        [&clientClosed] (LoopbackHttpServer::Connection& connection)
        {
            connection.send ("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
            // After the headers the server holds the connection open, so the client blocks
            // mid-body; it records whether the client later closed.
            clientClosed = connection.holdUntilClientCloses();
        });
    MivoNetworkRequestState state;
    auto fetch = fetchInBackground (state, server.url());
    // Waiting until the request arrives ensures the stream is open and registered.
    ASSERT_TRUE (waitFor ([&] { return ! server.requestLines().empty(); }, 5000));

    // The stream is far younger than 60 s, so nothing is aborted and the fetch is still blocked
    // 1.5 s later.
    abortStaleRequests (state, 60000.0);
    EXPECT_EQ (fetch.wait_for (std::chrono::milliseconds (1500)), std::future_status::timeout);

    // An age of 0 aborts every open stream and ends the blocked read.
    abortStaleRequests (state, 0.0);
    ASSERT_EQ (fetch.wait_for (std::chrono::milliseconds (3000)), std::future_status::ready);
    EXPECT_FALSE (fetch.get().ok);
    EXPECT_EQ (openStreamCount (state), 0u);
    EXPECT_TRUE (waitFor ([&] { return clientClosed.load(); }, 2000));
}

TEST (ReadResponseBody, GivesUpOnABodyThatIsStillComingAtTheReadLimit)
{
    RequestTimeLimits limits;
    limits.bodyReadLimitMs = 300.0;
    LoopbackHttpServer server (
        [] (LoopbackHttpServer::Connection& connection)
        {
            connection.send ("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n");

            // Chunks of 4096 spaces every 20 ms keep the body coming without finishing; the loop
            // ends once a send or pause fails.
            while (connection.send (std::string (4096, ' ')) && connection.pause (20))
            {
            }
        });
    MivoNetworkRequestState state (limits);
    const auto start = requestClockMs();

    const auto response = fetchRequestResponse (state, server.url());

    EXPECT_FALSE (response.ok);
    // The fetch must last at least the 300 ms limit yet end well within 3 s.
    EXPECT_GE (requestClockMs() - start, 300.0);
    EXPECT_LT (requestClockMs() - start, 3000.0);
}

TEST (BackgroundRequests, ShutdownDropsQueuedJobsAndWaitsBrieflyForRunningOnes)
{
    std::atomic<int> running{ 0 }, finished{ 0 };
    std::atomic<bool> queuedJobRan{ false };
    BackgroundRequests requests;

    // Two jobs hold both pool threads until shutdown; the third waits in the queue.
    for (int i = 0; i < 2; ++i)
        requests.start (
            [&running, &finished] (MivoNetworkRequestState& state)
            {
                ++running;

                // Each job spins until shutdown sets the flag in its state.
                while (! state.shutdown)
                    juce::Thread::sleep (1);

                ++finished;
            });

    requests.start ([&queuedJobRan] (MivoNetworkRequestState&) { queuedJobRan = true; });
    ASSERT_TRUE (waitFor ([&] { return running.load() == 2; }, 5000));

    const auto start = requestClockMs();
    requests.shutdown();

    // Shutdown returns within its wait, with a margin for a loaded machine.
    EXPECT_LT (requestClockMs() - start, BackgroundRequests::shutdownWaitMs + busyMachineMarginMs);
    // Both running jobs saw the flag and ended within the wait.
    EXPECT_EQ (finished.load(), 2);
    EXPECT_FALSE (queuedJobRan.load());
    EXPECT_FALSE (requests.isAccepting());
}

// Longer than a juce::ThreadPool's destructor waits for a job (5 s, then 500 ms a thread) before it kills the thread
// and with it the host.
constexpr int longerThanJuceWaitsBeforeKillingMs = 6000;

TEST (BackgroundRequests, APoolWhoseJobsOutliveTheWaitIsDeletedWithoutHoldingUpShutdown)
{
    // Shared flags outlive the test's locals, and the use count later shows when the job's lambda
    // has been destroyed.
    auto jobStarted = std::make_shared<std::atomic<bool>>();
    auto jobDone = std::make_shared<std::atomic<bool>>();
    BackgroundRequests requests;
    requests.start (
        [jobStarted, jobDone] (MivoNetworkRequestState&)
        {
            *jobStarted = true;
            // Sleeps past the pool's wait, so shutdown cannot wait for it.
            juce::Thread::sleep (longerThanJuceWaitsBeforeKillingMs);
            *jobDone = true;
        });
    ASSERT_TRUE (waitFor ([&] { return jobStarted->load(); }, 5000));

    const auto start = requestClockMs();
    requests.shutdown();

    // Far less than the job takes.
    EXPECT_LT (requestClockMs() - start, BackgroundRequests::shutdownWaitMs + busyMachineMarginMs);
    // Shutdown returned while the job was still running.
    EXPECT_FALSE (jobDone->load());
    EXPECT_TRUE (waitFor ([&] { return jobDone->load(); }, 15000));

    // The job ran to its end and was freed with its captures; a killed thread's job never is.
    EXPECT_TRUE (waitFor ([&] { return jobStarted.use_count() == 1; }, 5000));
}

TEST (RequestThreadPool, DestroyingThePoolDropsTheQueuedJobsAndJoinsTheRunningOneHoweverLongItRuns)
{
    std::atomic<bool> started{ false }, ended{ false }, queuedJobRan{ false };
    // One thread, so the second job can only wait in the queue.
    auto pool = std::make_unique<RequestThreadPool> (1);
    pool->addJob (std::make_unique<LambdaThreadPoolJob> (
        [&]
        {
            started = true;
            juce::Thread::sleep (longerThanJuceWaitsBeforeKillingMs);
            ended = true;
        }));
    pool->addJob (std::make_unique<LambdaThreadPoolJob> ([&] { queuedJobRan = true; }));
    ASSERT_TRUE (waitFor ([&] { return started.load(); }, 5000));

    // Destroying the pool blocks until the running job ends, 6 s here.
    pool.reset();

    // The running job completed before the destructor returned.
    EXPECT_TRUE (ended.load());
    EXPECT_FALSE (queuedJobRan.load());
}
}
