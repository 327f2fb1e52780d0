#include "RequestTestSupport.h"

#include <gtest/gtest.h>

using namespace RequestTestSupport;

namespace
{
// The owner (the editor) goes while its check runs: once while the request waits on a silent server, and once
// after the job has posted a result that the message loop has not delivered yet.
TEST (UpdateCheckShutdown, DestroyingTheOwnerMidRequestReturnsQuicklyAndNothingIsAppliedLater)
{
    struct Case
    {
        const char* name;
        bool serverAnswers;
    };

    const Case cases[] = { { "silent server", false }, { "result already posted", true } };

    for (const auto& c : cases)
    {
        std::atomic<bool> answered{ false }, clientClosed{ false };
        LoopbackHttpServer server (
            [&] (LoopbackHttpServer::Connection& connection)
            {
                if (c.serverAnswers)
                    answered = connection.send (LoopbackHttpServer::response (200, manifestText ("1.0.61")));
                else
                    clientClosed = connection.holdUntilClientCloses();
            });

        int indicatorUpdates = 0;
        auto check = std::make_unique<UpdateCheck> (server.url());
        check->getVersionText = [] { return juce::String ("1.0.60 Beta"); };
        check->updateHeaderUpdateIndicator = [&indicatorUpdates] { ++indicatorUpdates; };
        check->startUpdateCheck();

        const auto waitStart = requestClockMs();

        while (server.requestLines().empty() || (c.serverAnswers && ! answered))
        {
            ASSERT_LT (requestClockMs() - waitStart, 5000.0) << c.name;
            juce::Thread::sleep (5);
        }

        // Gives the job time to read the answer and post it, without running the message loop.
        juce::Thread::sleep (300);

        const auto destroyStart = requestClockMs();
        check.reset();

        // The wait for running jobs is bounded, far below the request's own time limits that it would otherwise
        // wait out.
        EXPECT_LT (requestClockMs() - destroyStart, BackgroundRequests::shutdownWaitMs + busyMachineMarginMs) << c.name;

        // The cancel closes the connection the silent server held, in its own time on a busy machine.
        if (! c.serverAnswers)
        {
            EXPECT_TRUE (pumpMessagesUntil ([&] { return clientClosed.load(); }, 30000)) << c.name;
        }

        pumpMessagesFor (1500);
        EXPECT_EQ (indicatorUpdates, 0) << c.name;
    }
}
}
