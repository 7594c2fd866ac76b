// The update check against real servers on 127.0.0.1, started by the tests.

#include <PrismoraAudioProcessor.h>
#include <PrismoraIdentity.h>
#include <TestHooks.h>

#include "ExpectedIdentity.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <system_error>

using prismora::test::LocalHttpServer;
using namespace std::chrono_literals;

namespace
{
    using Clock = std::chrono::steady_clock;

    // Every case ends within the 3000 ms connection time-out; the margin keeps
    // loaded machines and sanitizer builds from failing on time alone.
    constexpr auto boundedWait = 3000ms + 7000ms;

    long long millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    }

    // The product's path and query, put behind a test server's address.
    std::string pathAndQuery()
    {
        return juce::String (PRISMORA_UPDATE_ADDRESS).fromFirstOccurrenceOf ("://", false, false)
                                                     .fromFirstOccurrenceOf ("/", true, false)
                                                     .toStdString();
    }

    void pointUpdateCheckAt (const std::string& serverAddress)
    {
        prismoraTestSetUpdateAddress ((serverAddress + pathAndQuery()).c_str());
    }

    std::string closedPortAddress()
    {
        return prismora::test::localOrigin (prismora::test::closedLocalPort());
    }

    // Waits for the check to end (the test joins the thread the destructor
    // would join) and answers how long that took from construction.
    long long finishCheck (PrismoraAudioProcessor& processor, Clock::time_point constructedAt)
    {
        if (processor.updateThread.joinable())
            processor.updateThread.join();

        return millisecondsSince (constructedAt);
    }

    void report (const char* name, long long ms)
    {
        std::cout << "[ timing ] " << name << ": " << ms << " ms" << std::endl;
        ::testing::Test::RecordProperty (name, (int) ms);
    }

    class UpdateCheck : public ::testing::Test
    {
    protected:
        // Nothing here ever asks the real server.
        void SetUp() override    { pointUpdateCheckAt (closedPortAddress()); }
        void TearDown() override { prismoraTestSetUpdateAddress (nullptr); prismoraTestFailThreadStarts (0); }
    };

    bool anyClosedWithin (const LocalHttpServer& server, std::chrono::milliseconds timeout)
    {
        for (const auto until = Clock::now() + timeout;; std::this_thread::sleep_for (5ms))
        {
            for (const auto& connection : server.connections())
                if (connection.closedByClient)
                    return true;

            if (Clock::now() > until)
                return false;
        }
    }

    bool containsHeader (const std::string& request, std::string name)
    {
        auto lower = juce::String (request).toLowerCase().toStdString();
        return lower.find ("\r\n" + juce::String (name).toLowerCase().toStdString() + ":") != std::string::npos;
    }
}

TEST (UpdateCheckAddress, ProductAsksItsOwnServerOverHttps)
{
    const juce::String address (PRISMORA_UPDATE_ADDRESS);
    EXPECT_TRUE (address.startsWith ("https://")) << address;
    EXPECT_EQ (pathAndQuery(), prismora::test::expected::updatePath);
}

// Only a 202 counts as a newer version. Every row also checks the request:
// one GET of exactly the product's path and query, with no body.
TEST_F (UpdateCheck, OnlyStatus202MeansANewerVersion)
{
    struct Row { int status; bool expected; };
    const Row rows[] { { 202, true }, { 200, false }, { 201, false }, { 204, false },
                       { 299, false }, { 404, false }, { 500, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.status);
        LocalHttpServer server (LocalHttpServer::Mode::answer, row.status);
        pointUpdateCheckAt (server.address());

        const auto start = Clock::now();
        PrismoraAudioProcessor processor;
        finishCheck (processor, start);

        EXPECT_EQ (processor.updateAvailable.load(), row.expected);

        // The client closing the connection means every byte it sent is in.
        ASSERT_TRUE (server.waitForClientClose (1, 5s));
        const auto connections = server.connections();
        ASSERT_EQ (connections.size(), 1u);

        const auto& request = connections[0].received;
        EXPECT_EQ (request.rfind ("GET " + std::string (prismora::test::expected::updatePath) + " HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_EQ (request.find ("\r\n\r\n"), request.size() - 4) << "bytes after the headers: " << request;
        EXPECT_FALSE (containsHeader (request, "Content-Length")) << request;
        EXPECT_FALSE (containsHeader (request, "Transfer-Encoding")) << request;
    }
}

TEST_F (UpdateCheck, ClosedPortLeavesTheFlagFalse)
{
    pointUpdateCheckAt (closedPortAddress());

    const auto start = Clock::now();
    PrismoraAudioProcessor processor;
    const auto ms = finishCheck (processor, start);
    report ("closed_port_ms", ms);

    EXPECT_FALSE (processor.updateAvailable.load());
    EXPECT_LT (ms, std::chrono::milliseconds (boundedWait).count());
}

// A status line with headers that promise a body which never comes: the
// status is 202, but no answer arrived, so no newer version is shown.
TEST_F (UpdateCheck, StatusLineThenStallLeavesTheFlagFalse)
{
    LocalHttpServer server (LocalHttpServer::Mode::stallBeforeBody);
    pointUpdateCheckAt (server.address());

    const auto start = Clock::now();
    PrismoraAudioProcessor processor;
    const auto ms = finishCheck (processor, start);
    report ("stall_after_status_ms", ms);

    EXPECT_FALSE (processor.updateAvailable.load());
    EXPECT_LT (ms, std::chrono::milliseconds (boundedWait).count());
    EXPECT_EQ (server.connections().size(), 1u);
    EXPECT_TRUE (server.waitForClientClose (1, 5s));
}

// A server that accepts and never answers: the check gives up on its own
// time-out, and a processor destroyed meanwhile waits for its request.
TEST_F (UpdateCheck, SilentServerIsBoundedAndDestructionWaitsForTheRequest)
{
    LocalHttpServer server (LocalHttpServer::Mode::silent);
    pointUpdateCheckAt (server.address());

    const auto start = Clock::now();
    PrismoraAudioProcessor kept;
    auto destroyed = std::make_unique<PrismoraAudioProcessor>();
    ASSERT_TRUE (server.waitForConnections (2, 5s));

    // Both requests are still in flight...
    for (const auto& connection : server.connections())
        ASSERT_FALSE (connection.closedByClient);

    const auto destroyStart = Clock::now();
    destroyed.reset();
    const auto destroyMs = millisecondsSince (destroyStart);

    // ...and once the destructor has returned, its request is over: the
    // client closed its side before the join came back (the server sees it
    // at once; without the wait it would come seconds later).
    EXPECT_TRUE (anyClosedWithin (server, 500ms));

    const auto keptMs = finishCheck (kept, start);
    report ("silent_server_destroy_ms", destroyMs);
    report ("silent_server_check_ms", keptMs);

    EXPECT_FALSE (kept.updateAvailable.load());
    EXPECT_LT (keptMs, std::chrono::milliseconds (boundedWait).count());
    EXPECT_LT (destroyMs, std::chrono::milliseconds (boundedWait).count());
    EXPECT_TRUE (server.waitForClientClose (2, 5s));
}

// Each instance asks once and keeps its own answer.
TEST_F (UpdateCheck, TwoInstancesSendTwoRequestsAndKeepTheirOwnFlags)
{
    LocalHttpServer newer (LocalHttpServer::Mode::answer, 202);
    LocalHttpServer current (LocalHttpServer::Mode::answer, 200);

    // The address is read when the check starts: move it only after the
    // first request has arrived.
    pointUpdateCheckAt (newer.address());
    PrismoraAudioProcessor first;
    ASSERT_TRUE (newer.waitForConnections (1, 5s));

    pointUpdateCheckAt (current.address());
    PrismoraAudioProcessor second;
    ASSERT_TRUE (current.waitForConnections (1, 5s));

    first.updateThread.join();
    second.updateThread.join();

    EXPECT_TRUE (first.updateAvailable.load());
    EXPECT_FALSE (second.updateAvailable.load());
    EXPECT_EQ (newer.connections().size(), 1u);
    EXPECT_EQ (current.connections().size(), 1u);
}

TEST_F (UpdateCheck, RefusedThreadStartFailsConstructionAndLeaksNothing)
{
    const auto constructed = prismoraTestProcessorsConstructed();
    const auto destroyed = prismoraTestProcessorsDestroyed();

    prismoraTestFailThreadStarts (1);

    try
    {
        PrismoraAudioProcessor processor;
        FAIL() << "construction succeeded";
    }
    catch (const std::system_error& error)
    {
        EXPECT_EQ (error.code(), std::make_error_code (std::errc::resource_unavailable_try_again));
        EXPECT_EQ (error.code(), std::errc::resource_unavailable_try_again);
    }

    // No processor came into being, so none is destroyed; the members built so
    // far are freed (the sanitizer build checks the memory).
    EXPECT_EQ (prismoraTestProcessorsConstructed(), constructed);
    EXPECT_EQ (prismoraTestProcessorsDestroyed(), destroyed);

    LocalHttpServer server (LocalHttpServer::Mode::answer, 202);
    pointUpdateCheckAt (server.address());

    {
        PrismoraAudioProcessor processor;
        processor.updateThread.join();
        EXPECT_TRUE (processor.updateAvailable.load());
    }

    EXPECT_EQ (prismoraTestProcessorsConstructed(), constructed + 1);
    EXPECT_EQ (prismoraTestProcessorsDestroyed(), destroyed + 1);
}

// A server whose certificate nothing vouches for is not trusted, even though
// it answers 202; a plain server answering 202 at the same moment is heard.
TEST_F (UpdateCheck, SelfSignedHttpsServerIsNotTrusted)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("prismora-tls", "", false);
    ASSERT_TRUE (folder.createDirectory());
    struct Cleanup { juce::File f; ~Cleanup() { f.deleteRecursively(); } } cleanup { folder };

    const auto cert = folder.getChildFile ("cert.pem").getFullPathName();
    const auto key  = folder.getChildFile ("key.pem").getFullPathName();

    juce::ChildProcess openssl;
    ASSERT_TRUE (openssl.start (juce::StringArray { "openssl", "req", "-x509", "-nodes", "-days", "2",
                                                    "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                                    "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
                                                    "-addext", "subjectAltName=IP:127.0.0.1" }));
    const auto opensslOutput = openssl.readAllProcessOutput();
    ASSERT_TRUE (openssl.waitForProcessToFinish (30000));
    ASSERT_EQ (openssl.getExitCode(), 0u) << opensslOutput;

    juce::ChildProcess tlsServer;
    ASSERT_TRUE (tlsServer.start (juce::StringArray { "python3", PRISMORA_TEST_SUPPORT_DIR "/tls_server.py", cert, key },
                                  juce::ChildProcess::wantStdOut));

    const auto readLine = [&tlsServer]
    {
        std::string line;
        char c = 0;

        while (tlsServer.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;

        return line;
    };

    const auto tlsPort = readLine();
    ASSERT_FALSE (tlsPort.empty());

    LocalHttpServer plain (LocalHttpServer::Mode::answer, 202);

    pointUpdateCheckAt ("https://127.0.0.1:" + tlsPort);
    const auto start = Clock::now();
    PrismoraAudioProcessor overTls;

    // The TLS server records its one client; wait for it before moving the
    // address for the plain processor.
    const auto verdict = readLine();

    pointUpdateCheckAt (plain.address());
    PrismoraAudioProcessor overPlain;

    const auto tlsMs = finishCheck (overTls, start);
    overPlain.updateThread.join();
    report ("self_signed_tls_ms", tlsMs);

    EXPECT_FALSE (overTls.updateAvailable.load());
    EXPECT_TRUE (overPlain.updateAvailable.load());

    // The client reached the server and refused its certificate.
    EXPECT_EQ (verdict.rfind ("handshake-failed", 0), 0u) << verdict;
    EXPECT_NE (verdict.find ("UNKNOWN_CA"), std::string::npos) << verdict;
    EXPECT_LT (tlsMs, std::chrono::milliseconds (boundedWait).count());

    tlsServer.waitForProcessToFinish (10000);
}
