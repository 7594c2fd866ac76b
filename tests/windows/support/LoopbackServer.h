/*
 * Serves one HTTP exchange on a loopback port that the system picks. The constructor binds, then
 * starts a thread that accepts one client, answers it and hands its request head over through a
 * promise. A test gives address() to the code under test, then waits in request(). The destructor
 * closes the listener, which releases a thread still blocked in accept, and then joins that
 * thread.
 */
#pragma once

// A one-connection HTTP server on 127.0.0.1 for the Windows tests (Winsock):
// it records the request head and answers with a status and an empty body.

#include <winsock2.h>
#include <ws2tcpip.h>

#include "UpdateAddresses.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace prismora::wintest
{
    class LoopbackServer
    {
    public:
        explicit LoopbackServer (int statusToAnswer) : status (statusToAnswer)
        {
            WSADATA wsa {};
            WSAStartup (MAKEWORD (2, 2), &wsa);

            // The zeroed address asks for port zero, so the system chooses a free port;
            // getsockname reads back the port it chose.
            listener = socket (AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            int length = sizeof (address);

            // On any failure the port stays 0 and no thread starts, so request() can only time
            // out.
            if (listener == INVALID_SOCKET
                || bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
                || listen (listener, 1) != 0
                || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
                return;

            port = ntohs (address.sin_port);
            thread = std::thread ([this] { serve(); });
        }

        ~LoopbackServer()
        {
            closesocket (listener);   // ends a wait in accept

            if (thread.joinable())
                thread.join();

            WSACleanup();
        }

        std::string address() const { return prismora::test::localOrigin (port); }

        // The request head, once one has come (empty after the time-out).
        std::string request (std::chrono::milliseconds timeout)
        {
            // A promise gives out a single future, so request() can be called once per server.
            auto future = received.get_future();
            return future.wait_for (timeout) == std::future_status::ready ? future.get() : std::string();
        }

        int port = 0;

    private:
        void serve()
        {
            const SOCKET client = accept (listener, nullptr, nullptr);

            if (client == INVALID_SOCKET)
                return;

            std::string head;
            char buffer[1024];

            // Reads until the blank line that ends the head, or until the client closes or fails;
            // any bytes read past that line stay in the head.
            while (head.find ("\r\n\r\n") == std::string::npos)
            {
                const int n = recv (client, buffer, sizeof (buffer), 0);

                if (n <= 0)
                    break;

                head.append (buffer, (size_t) n);
            }

            const auto answer = "HTTP/1.1 " + std::to_string (status) + " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send (client, answer.data(), (int) answer.size(), 0);
            // After the answer, the send side is shut and the client's bytes are drained until it
            // closes, so the head is handed over only once the client is done.
            shutdown (client, SD_SEND);

            while (recv (client, buffer, sizeof (buffer), 0) > 0) {}

            closesocket (client);
            received.set_value (head);
        }

        const int status;
        SOCKET listener = INVALID_SOCKET;
        std::promise<std::string> received;
        std::thread thread;
    };
}
