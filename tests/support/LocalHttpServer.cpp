/*
 * Runs the test HTTP server. The constructor binds a loopback socket on a port the system picks
 * and starts one thread running serve(), which polls a wake pipe, the listening socket and each
 * open connection. Every accepted connection gets a `recorded` entry, kept for the server's
 * lifetime, and an `Open` entry that points at it by index. readFrom appends the bytes it reads
 * and answers by mode once the headers end. The mutex guards `recorded` and `stopping`, and
 * `changed` wakes the waiting test methods after each change.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cstring>
#include <stdexcept>

namespace prismora::test
{
    namespace
    {
        void sendAll (int fd, const std::string& text)
        {
            size_t sent = 0;

            while (sent < text.size())
            {
                // MSG_NOSIGNAL keeps a send to a client that already closed from raising SIGPIPE
                // and ending the test program; an error or zero stops the loop and leaves the rest
                // unsent.
                const auto n = ::send (fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);

                if (n <= 0)
                    return;

                sent += (size_t) n;
            }
        }
    }

    LocalHttpServer::LocalHttpServer (Mode modeToUse, int statusToSend)
        : mode (modeToUse), status (statusToSend)
    {
        listenFd = ::socket (AF_INET, SOCK_STREAM, 0);

        // The port stays 0, so bind takes an ephemeral port, and getsockname reads back which one.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        // The chain stops at the first failing call, and any failure throws.
        if (listenFd < 0
            || ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (listenFd, 16) != 0
            || ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length) != 0
            || ::pipe (wakeFds) != 0)
            throw std::runtime_error ("cannot listen on 127.0.0.1");

        listeningPort = ntohs (address.sin_port);
        thread = std::thread ([this] { serve(); });
    }

    LocalHttpServer::~LocalHttpServer()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }

        // One byte on the pipe wakes poll in serve so it sees `stopping`. The join comes before
        // the closes so the thread never polls a closed descriptor.
        const char wake = 0;
        [[maybe_unused]] auto written = ::write (wakeFds[1], &wake, 1);
        thread.join();

        for (auto& connection : open)
            ::close (connection.fd);

        ::close (listenFd);
        ::close (wakeFds[0]);
        ::close (wakeFds[1]);
    }

    std::string LocalHttpServer::address() const
    {
        return localOrigin (listeningPort);
    }

    bool LocalHttpServer::waitForConnections (size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard (lock);
        // The predicate is tested under the lock, so a connection accepted before the wait still
        // counts; false means the timeout passed with fewer.
        return changed.wait_for (guard, timeout, [&] { return recorded.size() >= count; });
    }

    bool LocalHttpServer::waitForClientClose (size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, timeout, [&]
        {
            if (recorded.size() < count)
                return false;

            for (size_t i = 0; i < count; ++i)
                if (! recorded[i].closedByClient)
                    return false;

            return true;
        });
    }

    std::vector<LocalHttpServer::Connection> LocalHttpServer::connections() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return recorded;
    }

    void LocalHttpServer::serve()
    {
        for (;;)
        {
            // The list is rebuilt on each pass because `open` changes: index 0 is the pipe, 1 the
            // listener, and from 2 on fds[i] belongs to open[i - 2].
            std::vector<pollfd> fds;
            fds.push_back ({ wakeFds[0], POLLIN, 0 });
            fds.push_back ({ listenFd, POLLIN, 0 });

            for (auto& connection : open)
                fds.push_back ({ connection.fd, POLLIN, 0 });

            // A timeout of -1 waits with no end; a failing poll simply tries again.
            if (::poll (fds.data(), (nfds_t) fds.size(), -1) < 0)
                continue;

            {
                std::lock_guard<std::mutex> guard (lock);

                // Checked after every wake, so a stop returns before any accept or read.
                if (stopping)
                    return;
            }

            if ((fds[1].revents & POLLIN) != 0)
            {
                const int fd = ::accept (listenFd, nullptr, nullptr);

                if (fd >= 0)
                {
                    std::lock_guard<std::mutex> guard (lock);
                    // The new Open holds the index its Connection takes next, e.g. 2 when two are
                    // already recorded.
                    open.push_back ({ fd, recorded.size() });
                    recorded.emplace_back();
                    changed.notify_all();
                }
            }

            // readFrom only marks a closed connection with fd -1; erasing waits until after this
            // loop so the open[i - 2] pairing holds.
            for (size_t i = 2; i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    readFrom (open[i - 2]);

            for (auto it = open.begin(); it != open.end();)
            {
                if (it->fd < 0)
                    it = open.erase (it);
                else
                    ++it;
            }
        }
    }

    void LocalHttpServer::readFrom (Open& connection)
    {
        char buffer[4096];
        const auto n = ::recv (connection.fd, buffer, sizeof (buffer), 0);

        std::lock_guard<std::mutex> guard (lock);
        auto& record = recorded[connection.index];

        // Zero bytes is an orderly close by the client; a read error is counted as a close too.
        if (n <= 0)
        {
            record.closedByClient = true;
            ::close (connection.fd);
            connection.fd = -1;
            changed.notify_all();
            return;
        }

        record.received.append (buffer, (size_t) n);

        // Answers once, when the blank line ending the headers first appears in the gathered
        // bytes, even across several reads; silent mode only marks it answered.
        if (! record.answered && record.received.find ("\r\n\r\n") != std::string::npos)
        {
            record.answered = true;

            if (mode == Mode::answer)
                sendAll (connection.fd, "HTTP/1.1 " + std::to_string (status) + " Test\r\n"
                                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
            else if (mode == Mode::stallBeforeBody)
                sendAll (connection.fd, "HTTP/1.1 202 Accepted\r\n"
                                        "Content-Type: text/plain\r\nContent-Length: 1000\r\n\r\n");
        }

        changed.notify_all();
    }
}
