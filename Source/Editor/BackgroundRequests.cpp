#include "Editor/BackgroundRequests.h"

#include "Controls/DelayedCall.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace
{
constexpr int requestPoolThreads = 2;
constexpr int bodyChunkBytes = 4096;
constexpr int bodyFirstBlockBytes = 256;

void cancelEveryStream (MivoNetworkRequestState& state)
{
    const juce::ScopedLock sl (state.lock);

    for (const auto& open : state.streams)
        open.stream->cancel();
}

void requestWatchdogCallback (MivoNetworkRequestState& state)
{
    abortStaleRequests (state, state.limits.staleStreamAgeMs);
}

// A read blocked inside the stream only returns when something cancels it; the watchdog does, on the message
// thread, even after the editor has gone.
void scheduleRequestWatchdog (std::shared_ptr<MivoNetworkRequestState> state)
{
    const auto delayMs = state->limits.watchdogDelayMs;
    callAfterDelayUntilShutdown (delayMs, [state = std::move (state)] { requestWatchdogCallback (*state); });
}

// The pool's destructor waits for its jobs, which must not hold up the host's message thread. Not on
// juce::Thread::launch: its thread deletes itself, lock and all, even while the launching thread still holds that
// lock, as it may when a loaded machine stops it there and the pool is quickly gone.
void deleteRequestPoolInBackground (std::unique_ptr<RequestThreadPool> pool)
{
    auto* orphan = pool.release();

    try
    {
        std::thread ([orphan] { delete orphan; }).detach();
    }
    catch (const std::system_error&)
    {
        delete orphan;
    }
}

// Keeps a stream in the shared list exactly while it is open, on every way out of a job body.
struct ScopedStreamRegistration
{
    ScopedStreamRegistration (MivoNetworkRequestState& s, juce::WebInputStream& w)
        : state (s)
        , stream (w)
    {
        registerRequestStream (state, stream);
    }

    ~ScopedStreamRegistration() { unregisterRequestStream (state, stream); }

    MivoNetworkRequestState& state;
    juce::WebInputStream& stream;
};
}

double requestClockMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

LambdaThreadPoolJob::LambdaThreadPoolJob (std::function<void()> functionToRun)
    : juce::ThreadPoolJob ("Mivo1 Network Request")
    , function (std::move (functionToRun))
{
}

juce::ThreadPoolJob::JobStatus LambdaThreadPoolJob::runJob()
{
    if (! shouldExit() && function)
        function();

    return jobHasFinished;
}

class RequestThreadPool::Worker final : public juce::Thread
{
public:
    explicit Worker (RequestThreadPool& owner)
        : juce::Thread ("Mivo1 Network Requests")
        , pool (owner)
    {
    }

    void run() override
    {
        while (! threadShouldExit())
            if (! pool.runNextJob())
                wait (-1);
    }

private:
    RequestThreadPool& pool;
};

RequestThreadPool::RequestThreadPool (int numThreads)
{
    for (int i = 0; i < numThreads; ++i)
        workers.add (new Worker (*this))->startThread();
}

RequestThreadPool::~RequestThreadPool()
{
    dropQueuedAndSignalRunningJobs();

    for (auto* worker : workers)
        worker->stopThread (-1);
}

void RequestThreadPool::addJob (std::unique_ptr<LambdaThreadPoolJob> job)
{
    {
        const juce::ScopedLock sl (lock);
        queued.push_back (std::move (job));
    }

    for (auto* worker : workers)
        worker->notify();
}

bool RequestThreadPool::removeAllJobs (int timeoutMs)
{
    dropQueuedAndSignalRunningJobs();
    return waitForRunningJobs (timeoutMs);
}

bool RequestThreadPool::runNextJob()
{
    const auto job = takeNextJob();

    if (job == nullptr)
        return false;

    job->runJob();
    forgetRunningJob (*job);
    return true;
}

std::unique_ptr<LambdaThreadPoolJob> RequestThreadPool::takeNextJob()
{
    const juce::ScopedLock sl (lock);

    if (queued.empty())
        return {};

    auto job = std::move (queued.front());
    queued.pop_front();
    running.push_back (job.get());
    return job;
}

void RequestThreadPool::forgetRunningJob (const LambdaThreadPoolJob& job)
{
    {
        const juce::ScopedLock sl (lock);
        running.erase (std::remove (running.begin(), running.end(), &job), running.end());
    }

    jobEnded.signal();
}

void RequestThreadPool::dropQueuedAndSignalRunningJobs()
{
    // Declared before the lock, so that the jobs are freed after it is released.
    std::deque<std::unique_ptr<LambdaThreadPoolJob>> dropped;
    const juce::ScopedLock sl (lock);
    dropped.swap (queued);

    for (auto* job : running)
        job->signalJobShouldExit();
}

bool RequestThreadPool::waitForRunningJobs (int timeoutMs)
{
    const auto giveUpMs = requestClockMs() + timeoutMs;

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);

            if (running.empty())
                return true;
        }

        const auto leftMs = giveUpMs - requestClockMs();

        if (leftMs <= 0.0)
            return false;

        jobEnded.wait (juce::jmax (1, (int) leftMs));
    }
}

std::unique_ptr<RequestThreadPool> createRequestThreadPool()
{
    return std::make_unique<RequestThreadPool> (requestPoolThreads);
}

std::shared_ptr<MivoNetworkRequestState> createNetworkRequestState (RequestTimeLimits limits)
{
    return std::make_shared<MivoNetworkRequestState> (limits);
}

void registerRequestStream (MivoNetworkRequestState& state, juce::WebInputStream& stream)
{
    bool refused;

    {
        const juce::ScopedLock sl (state.lock);
        refused = state.shutdown;

        if (! refused)
            state.streams.push_back ({ &stream, requestClockMs() });
    }

    // Cancelled outside the lock: the stream's own lock is only ever taken inside ours, never the other way.
    if (refused)
        stream.cancel();
}

void unregisterRequestStream (MivoNetworkRequestState& state, juce::WebInputStream& stream)
{
    const juce::ScopedLock sl (state.lock);
    auto& streams = state.streams;
    streams.erase (std::remove_if (streams.begin(), streams.end(),
                                   [&stream] (const auto& open) { return open.stream == &stream; }),
                   streams.end());
}

void abortStaleRequests (MivoNetworkRequestState& state, double maxAgeMs)
{
    const juce::ScopedLock sl (state.lock);
    const auto now = requestClockMs();

    for (const auto& open : state.streams)
        if (now - open.startMs >= maxAgeMs)
            open.stream->cancel();
}

bool readResponseBody (juce::WebInputStream& stream, MivoNetworkRequestState& state, juce::String& body)
{
    const auto start = requestClockMs();
    juce::MemoryOutputStream collected (bodyFirstBlockBytes);
    char chunk[bodyChunkBytes];

    while (! state.shutdown)
    {
        if (requestClockMs() - start > state.limits.bodyReadLimitMs)
        {
            stream.cancel();
            return false;
        }

        if (stream.isExhausted())
            break;

        const auto bytesRead = stream.read (chunk, bodyChunkBytes);

        if (bytesRead < 1)
            break;

        collected.write (chunk, (size_t) bytesRead);

        if (collected.getDataSize() > (size_t) maxResponseBodyBytes)
            break;
    }

    // A stream that was cancelled, timed out or closed early ends like a finished one: its text is no body.
    if (state.shutdown || stream.isError())
        return false;

    body = juce::String::createStringFromData (collected.getData(), (int) collected.getDataSize());
    return true;
}

RequestResponse fetchRequestResponse (MivoNetworkRequestState& state, const juce::URL& address)
{
    RequestResponse response;
    juce::WebInputStream stream (address, false);
    stream.withConnectionTimeout (state.limits.connectionTimeoutMs).withNumRedirectsToFollow (0);

    const ScopedStreamRegistration registration (state, stream);
    const auto bodyRead = readResponseBody (stream, state, response.body);
    response.statusCode = stream.getStatusCode();
    response.ok = bodyRead && response.statusCode >= 1 && response.statusCode <= 399;
    return response;
}

BackgroundRequests::BackgroundRequests (RequestTimeLimits timeLimits)
    : limits (timeLimits)
    , requestPool (createRequestThreadPool())
    , requestState (createNetworkRequestState (timeLimits))
{
}

BackgroundRequests::~BackgroundRequests()
{
    shutdown();
}

bool BackgroundRequests::isAccepting() const
{
    return requestPool != nullptr && requestState != nullptr && ! requestState->shutdown;
}

void BackgroundRequests::start (std::function<void (MivoNetworkRequestState&)> jobBody)
{
    if (! isAccepting())
        return;

    scheduleRequestWatchdog (requestState);
    requestPool->addJob (std::make_unique<LambdaThreadPoolJob> (
        [state = requestState, body = std::move (jobBody)]
        {
            // A queued job that a thread picks up while the pool shuts down, before it is dropped, starts nothing.
            if (! state->shutdown)
                body (*state);
        }));
}

void BackgroundRequests::abortStaleStreams()
{
    if (requestState != nullptr)
        abortStaleRequests (*requestState, limits.staleStreamAgeMs);
}

void BackgroundRequests::shutdown()
{
    if (requestState != nullptr)
    {
        requestState->shutdown = true;
        cancelEveryStream (*requestState);
    }

    if (requestPool == nullptr)
        return;

    const auto jobsEnded = requestPool->removeAllJobs (shutdownWaitMs);
    auto pool = std::move (requestPool);

    if (! jobsEnded)
        deleteRequestPoolInBackground (std::move (pool));
}
