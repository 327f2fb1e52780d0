#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The time limits of a request, in milliseconds of the request clock. The editor keeps the defaults; tests
// shorten them so that a stalled server does not cost them ten seconds each.
struct RequestTimeLimits
{
    int connectionTimeoutMs = 7000;
    double bodyReadLimitMs = 9000.0;
    double staleStreamAgeMs = 9000.0;
    int watchdogDelayMs = 9750;
    double resultDeadlineMs = 9000.0 + 2000.0;
};

// Monotonic milliseconds: every start time, age and deadline of a request is measured on it.
double requestClockMs();

// What the editor, every job and every watchdog share: the open streams, so that any of them can be cancelled
// from the message thread, and the flag that ends all requests when the editor goes.
struct MivoNetworkRequestState
{
    struct OpenStream
    {
        juce::WebInputStream* stream;
        double startMs;
    };

    explicit MivoNetworkRequestState (RequestTimeLimits timeLimits = {})
        : limits (timeLimits)
    {
    }

    const RequestTimeLimits limits;
    std::atomic<bool> shutdown{ false };
    juce::CriticalSection lock;
    std::vector<OpenStream> streams;
};

// Runs one function on the request pool, unless the job was asked to exit before it started.
class LambdaThreadPoolJob : public juce::ThreadPoolJob
{
public:
    explicit LambdaThreadPoolJob (std::function<void()> functionToRun);

    JobStatus runJob() override;

private:
    std::function<void()> function;
};

// The editor's request threads, each running one queued job after another. juce::ThreadPool will not do: its
// destructor kills a thread that has not stopped within 500 ms (a job still running, or a thread that a loaded
// machine has not scheduled yet), and a killed thread aborts the host. These threads are only ever joined, with
// no time limit; every request ends by its own limits or when its stream is cancelled.
class RequestThreadPool
{
public:
    explicit RequestThreadPool (int numThreads);
    // Drops the queued jobs and joins every thread once its running job has ended.
    ~RequestThreadPool();

    void addJob (std::unique_ptr<LambdaThreadPoolJob> job);

    // Drops the queued jobs, asks the running ones to exit and waits at most timeoutMs for them to end; true when
    // none is left running.
    bool removeAllJobs (int timeoutMs);

private:
    class Worker;

    bool runNextJob();
    std::unique_ptr<LambdaThreadPoolJob> takeNextJob();
    void forgetRunningJob (const LambdaThreadPoolJob& job);
    void dropQueuedAndSignalRunningJobs();
    bool waitForRunningJobs (int timeoutMs);

    juce::CriticalSection lock;
    std::deque<std::unique_ptr<LambdaThreadPoolJob>> queued;
    std::vector<LambdaThreadPoolJob*> running;
    juce::WaitableEvent jobEnded;
    juce::OwnedArray<Worker> workers;

    JUCE_DECLARE_NON_COPYABLE (RequestThreadPool)
};

// A response as far as the request machinery judges it: ok when the whole body (or its capped part) was read
// and the status code is from 1 to 399.
struct RequestResponse
{
    bool ok = false;
    int statusCode = 0;
    juce::String body;
};

// Reading stops once more than this has arrived; the chunk that crossed it stays.
constexpr int maxResponseBodyBytes = 262144;

std::unique_ptr<RequestThreadPool> createRequestThreadPool();
std::shared_ptr<MivoNetworkRequestState> createNetworkRequestState (RequestTimeLimits limits = {});

void registerRequestStream (MivoNetworkRequestState& state, juce::WebInputStream& stream);
void unregisterRequestStream (MivoNetworkRequestState& state, juce::WebInputStream& stream);
void abortStaleRequests (MivoNetworkRequestState& state, double maxAgeMs);
bool readResponseBody (juce::WebInputStream& stream, MivoNetworkRequestState& state, juce::String& body);

// A GET of the address on the calling pool thread: no redirects followed, the stream registered while it is open.
RequestResponse fetchRequestResponse (MivoNetworkRequestState& state, const juce::URL& address);

// The editor's two-thread request pool and the shared request state.
class BackgroundRequests
{
public:
    explicit BackgroundRequests (RequestTimeLimits limits = {});
    ~BackgroundRequests();

    // Whether a new request may start: the pool and state exist and shutdown has not begun.
    bool isAccepting() const;

    const RequestTimeLimits& getLimits() const noexcept { return limits; }

    // Schedules the watchdog of a new request and queues its job body on the pool.
    void start (std::function<void (MivoNetworkRequestState&)> jobBody);

    // Cancels every stream older than the stale age (after the sweep expired a request).
    void abortStaleStreams();

    // Refuses and cancels every stream, then empties the pool, waiting at most 150 ms for running jobs; a pool
    // whose jobs outlive the wait is deleted on a thread of its own. Safe to call more than once.
    void shutdown();

    static constexpr int shutdownWaitMs = 150;

private:
    const RequestTimeLimits limits;
    std::unique_ptr<RequestThreadPool> requestPool;
    std::shared_ptr<MivoNetworkRequestState> requestState;

    JUCE_DECLARE_NON_COPYABLE (BackgroundRequests)
};
