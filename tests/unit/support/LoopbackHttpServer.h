/*
 * Serves plain HTTP on an ephemeral loopback port, with one accept thread and one thread per
 * connection. The constructor binds and listens, then starts acceptConnections, which polls every
 * 20 ms and hands each client to serve. serve reads the request head, records its first line under
 * the mutex, runs the test's handler and half-closes the socket. stop, also run by the destructor,
 * sets the shared stopping flag that every loop polls, joins the acceptor, then shuts down, joins
 * and closes each connection. The mutex guards both the connection list and the recorded lines.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 for the request tests. Each connection's request is read, then a handler of the
// test's own decides what the client gets: a whole response, headers and silence, nothing at all.
class LoopbackHttpServer
{
public:
    // Wraps a socket the server accepted; it never closes it, stop does.
    class Connection
    {
    public:
        Connection (int socketToUse, const std::atomic<bool>& stopFlag)
            : socket (socketToUse)
            , stopping (stopFlag)
        {
        }

        // False when the client has gone.
        bool send (const std::string& bytes)
        {
            for (size_t sent = 0; sent < bytes.size();)
            {
                // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising
                // SIGPIPE in the test process; partial writes are continued from where they
                // stopped.
                const auto n = ::send (socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

                if (n <= 0)
                    return false;

                sent += (size_t) n;
            }

            return true;
        }

        // Sleeps; false when the server is stopping.
        bool pause (int milliseconds)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

            while (std::chrono::steady_clock::now() < end)
            {
                if (stopping)
                    return false;

                // The 5 ms step bounds how long stop waits for a handler that is pausing.
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            return ! stopping;
        }

        // Keeps the connection open and silent until the client closes it (true) or the server stops (false).
        bool holdUntilClientCloses()
        {
            while (! stopping)
            {
                pollfd entry{ socket, POLLIN, 0 };

                // The 20 ms timeout lets the loop notice stop; any bytes the client sends are read
                // and dropped.
                if (::poll (&entry, 1, 20) > 0)
                {
                    char scratch[256];

                    if (::recv (socket, scratch, sizeof (scratch), 0) <= 0)
                        return true;
                }
            }

            return false;
        }

        bool readRequest()
        {
            // Only the head up to the blank line is awaited; a body, or bytes past the head, stay
            // unread or end up in request as they came.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

            while (request.find ("\r\n\r\n") == std::string::npos)
            {
                if (stopping || std::chrono::steady_clock::now() > deadline)
                    return false;

                pollfd entry{ socket, POLLIN, 0 };

                // A timed-out poll goes round again so the deadline and the stop flag are
                // rechecked.
                if (::poll (&entry, 1, 20) <= 0)
                    continue;

                char buffer[1024];
                const auto n = ::recv (socket, buffer, sizeof (buffer), 0);

                if (n <= 0)
                    return false;

                request.append (buffer, (size_t) n);
            }

            return true;
        }

        // readRequest has returned true by then, so the buffer holds at least one CRLF.
        std::string requestLine() const { return request.substr (0, request.find ("\r\n")); }

    private:
        const int socket;
        const std::atomic<bool>& stopping;
        std::string request;
    };

    using Handler = std::function<void (Connection&)>;

    explicit LoopbackHttpServer (Handler connectionHandler)
        : handler (std::move (connectionHandler))
    {
        // Port 0 lets the system choose a free port, read back below with getsockname.
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopbackAddress (0);

        // On any failure no thread starts and boundPort stays 0.
        if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 ||
            ::listen (listener, 16) != 0)
            return;

        socklen_t length = sizeof (address);
        ::getsockname (listener, (sockaddr*) &address, &length);
        boundPort = ntohs (address.sin_port);
        acceptThread = std::thread ([this] { acceptConnections(); });
    }

    ~LoopbackHttpServer() { stop(); }

    // Closes every connection and waits for the handlers to return.
    void stop()
    {
        // Set before joining so the accept loop and every connection loop see it within one poll
        // or pause step.
        stopping = true;

        if (acceptThread.joinable())
            acceptThread.join();

        // The acceptor is joined, so no connection can be added while the list is taken.
        std::list<Served> served;

        {
            std::lock_guard<std::mutex> guard (mutex);
            served.swap (connections);
        }

        // Joined outside the lock, which a handler's thread takes to record its request.
        for (auto& connection : served)
        {
            ::shutdown (connection.socket, SHUT_RDWR);
            // The shutdown just before wakes a handler blocked in recv or send, so this join
            // returns.
            connection.thread.join();
            ::close (connection.socket);
        }

        if (listener >= 0)
            ::close (listener);

        // A second stop, such as the destructor's after an explicit one, then skips closing.
        listener = -1;
    }

    int port() const { return boundPort; }

    juce::URL url (const juce::String& path = "/content/plugins/Mivo1/manifest.json") const
    {
        return juce::URL ("http://127.0.0.1:" + juce::String (boundPort) + path);
    }

    // The request line of every request read so far, in the order they arrived.
    std::vector<std::string> requestLines() const
    {
        std::lock_guard<std::mutex> guard (mutex);
        return lines;
    }

    static std::string response (int status, const std::string& body, const std::string& extraHeaders = "")
    {
        // For example, response (404, "{}") gives "HTTP/1.1 404 Status" with Content-Length: 2;
        // each extra header must end in CRLF, since only one CRLF follows them.
        return "HTTP/1.1 " + std::to_string (status) +
               " Status\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

    // A port on 127.0.0.1 that nothing listens on, so a connection to it is refused.
    static int refusedPort()
    {
        // The probe binds to a system-chosen port and is closed, leaving that port with no
        // listener.
        const auto probe = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopbackAddress (0);
        socklen_t length = sizeof (address);
        ::bind (probe, (sockaddr*) &address, sizeof (address));
        ::getsockname (probe, (sockaddr*) &address, &length);
        ::close (probe);
        return ntohs (address.sin_port);
    }

private:
    struct Served
    {
        int socket;
        std::thread thread;
    };

    static sockaddr_in loopbackAddress (int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return address;
    }

    void acceptConnections()
    {
        while (! stopping)
        {
            pollfd entry{ listener, POLLIN, 0 };

            if (::poll (&entry, 1, 20) <= 0)
                continue;

            const auto client = ::accept (listener, nullptr, nullptr);

            if (client < 0)
                continue;

            // The lock is held while the thread starts; serve takes it only after reading the
            // request, so it waits at most for this push.
            std::lock_guard<std::mutex> guard (mutex);
            connections.push_back ({ client, std::thread ([this, client] { serve (client); }) });
        }
    }

    void serve (int client)
    {
        Connection connection (client, stopping);

        // A failed read records no line and skips the handler; stop still closes the socket.
        if (! connection.readRequest())
            return;

        {
            std::lock_guard<std::mutex> guard (mutex);
            lines.push_back (connection.requestLine());
        }

        // After the handler, shutting down the write side gives the client end-of-stream while the
        // socket stays open until stop.
        handler (connection);
        ::shutdown (client, SHUT_WR);
    }

    const Handler handler;
    std::atomic<bool> stopping{ false };
    int listener = -1;
    int boundPort = 0;
    std::thread acceptThread;
    // Mutable so the const requestLines can lock it.
    mutable std::mutex mutex;
    std::list<Served> connections;
    std::vector<std::string> lines;
};
