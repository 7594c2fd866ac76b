// Linked into every test program that constructs processors: their update
// checks go to a closed port on 127.0.0.1, so no test ever asks the network.

#include <TestHooks.h>

#include "UpdateAddresses.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class OfflineUpdateCheck : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            prismoraTestSetUpdateAddress (prismora::test::refusedUpdateAddress().c_str());
        }

        void TearDown() override { prismoraTestSetUpdateAddress (nullptr); }
    };

    [[maybe_unused]] auto* const offline = ::testing::AddGlobalTestEnvironment (new OfflineUpdateCheck);
}
