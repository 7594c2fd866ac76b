#pragma once

// A small HTTP server on 127.0.0.1 for tests: it listens on an ephemeral
// port, records the raw bytes of every connection and answers each request
// in one of a few ways (a status, nothing at all, or a status line followed
// by a body that never comes). One thread serves all connections.

#include "UpdateAddresses.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace prismora::test
{
    class LocalHttpServer
    {
    public:
        enum class Mode
        {
            answer,           // the status line, an empty body, then waits for the client to close
            silent,           // accepts and never sends a byte
            stallBeforeBody   // the status line and headers promising a body, then nothing
        };

        struct Connection
        {
            std::string received;      // every byte the client sent
            bool answered = false;
            bool closedByClient = false;
        };

        explicit LocalHttpServer (Mode mode, int status = 202);
        ~LocalHttpServer();

        int port() const noexcept { return listeningPort; }
        std::string address() const;   // "http://127.0.0.1:<port>"

        // Waits until at least `count` connections were accepted.
        bool waitForConnections (size_t count, std::chrono::milliseconds timeout);

        // Waits until the client has closed each of the first `count` connections.
        bool waitForClientClose (size_t count, std::chrono::milliseconds timeout);

        std::vector<Connection> connections() const;

    private:
        struct Open { int fd; size_t index; };

        void serve();
        void readFrom (Open&);

        const Mode mode;
        const int status;
        int listenFd = -1;
        int listeningPort = -1;
        int wakeFds[2] { -1, -1 };

        mutable std::mutex lock;
        std::condition_variable changed;
        std::vector<Connection> recorded;
        std::vector<Open> open;
        bool stopping = false;

        std::thread thread;
    };
}
