// The update check of the Windows build, where the framework's HTTP client is
// WinINet, against a server on 127.0.0.1.

#include <PrismoraAudioProcessor.h>
#include <TestHooks.h>

#include "ExpectedIdentity.h"
#include "LoopbackServer.h"
#include "UpdateAddresses.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using prismora::wintest::LoopbackServer;

namespace
{
    // Joins the update thread when it is still joinable, so the flag is read only after the check
    // has finished; a second call finds the thread already joined and only reads the flag.
    bool checkAnswer (PrismoraAudioProcessor& processor)
    {
        if (processor.updateThread.joinable())
            processor.updateThread.join();

        return processor.updateAvailable.load();
    }

    // Each parameter pairs the status the loopback server answers with and whether that status
    // must set the update flag.
    class WindowsUpdateCheck : public ::testing::TestWithParam<std::pair<int, bool>>
    {
    protected:
        // Clears the update address after each test, so later tests in the same program do not
        // reach this server's port.
        void TearDown() override { prismoraTestSetUpdateAddress (nullptr); }

        juce::ScopedJuceInitialiser_GUI framework;
    };
}

TEST_P (WindowsUpdateCheck, StatusDecidesTheFlag)
{
    const auto [status, newer] = GetParam();
    LoopbackServer server (status);
    ASSERT_GT (server.port, 0);
    // The address is set before the processor exists, because constructing the processor starts
    // the check and sends the request.
    prismoraTestSetUpdateAddress (prismora::test::updateAddressAt (server.address()).c_str());

    PrismoraAudioProcessor processor;
    // Waits up to ten seconds for the request; only its first line, up to the first CRLF, is
    // compared.
    const auto request = server.request (10s);

    EXPECT_EQ (request.substr (0, request.find ("\r\n")), "GET " + std::string (prismora::test::expected::updatePath) + " HTTP/1.1");
    EXPECT_EQ (checkAnswer (processor), newer);
}

// Only 202 counts as a newer version; 200 and 404 must both leave the flag false. Each test is
// named by its status number.
INSTANTIATE_TEST_SUITE_P (Statuses, WindowsUpdateCheck,
                          ::testing::Values (std::make_pair (202, true), std::make_pair (200, false), std::make_pair (404, false)),
                          [] (const auto& testCase) { return std::to_string (testCase.param.first); });

TEST (WindowsUpdateCheckRefused, ClosedPortMeansNoNewerVersion)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // A refused address makes the connection fail at once, and the flag must stay false.
    prismoraTestSetUpdateAddress (prismora::test::refusedUpdateAddress().c_str());
    PrismoraAudioProcessor processor;
    EXPECT_FALSE (checkAnswer (processor));
    prismoraTestSetUpdateAddress (nullptr);
}
