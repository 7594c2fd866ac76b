// Linked into Windows test programs that construct processors: their update
// checks go to port 1 on 127.0.0.1, where nothing listens.

#include <TestHooks.h>

#include "UpdateAddresses.h"

#include <gtest/gtest.h>

namespace
{
    class OfflineUpdateCheck : public ::testing::Environment
    {
    public:
        void SetUp() override    { prismoraTestSetUpdateAddress (prismora::test::refusedUpdateAddress().c_str()); }
        void TearDown() override { prismoraTestSetUpdateAddress (nullptr); }
    };

    [[maybe_unused]] auto* const offline = ::testing::AddGlobalTestEnvironment (new OfflineUpdateCheck);
}
