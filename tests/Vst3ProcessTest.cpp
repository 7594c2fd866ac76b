// VST3 audio blocks, processing set-up, bus arrangements and parameter values
// as a careless or hostile host hands them over (the rows are in
// tests/support/Vst3ProcessRows.h), on the module loaded from its bundle as a
// host loads it. Each row is its own test program run, so a row that brings
// the host down stands alone.

#include "Vst3ProcessRows.h"
#include "Vst3LinuxModule.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

using namespace prismora::vst3process::test;

namespace
{
    using prismora::vst3linux::componentId;
    using prismora::vst3linux::controllerId;
    using prismora::vst3linux::modulePath;
    using Vst3Module = prismora::vst3linux::Module;

    // Leaves the process 1 GB of address space beyond what it has mapped, so
    // that an allocation of many gigabytes fails as it would with memory
    // short. Not under AddressSanitizer, whose own mappings need more.
    std::function<void()> limitAddressSpace()
    {
       #if defined (__SANITIZE_ADDRESS__)
        return [] {};
       #else
        rlimit before {};
        getrlimit (RLIMIT_AS, &before);

        std::ifstream statm ("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;

        rlimit limited = before;
        limited.rlim_cur = (rlim_t) (pages * 4096ull + (1ull << 30));

        if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < limited.rlim_cur)
            return [] {};

        setrlimit (RLIMIT_AS, &limited);
        return [before] { setrlimit (RLIMIT_AS, &before); };
       #endif
    }

    class Vst3Rows : public ::testing::TestWithParam<Row>
    {
    protected:
        void SetUp() override
        {
            // As hosts do; the framework's Linux message queue can still be
            // written to while the module's teardown closes it.
            std::signal (SIGPIPE, SIG_IGN);

            ASSERT_NE (module.factory, nullptr) << module.error;
            stage = std::make_unique<Stage> (*module.factory, componentId, controllerId);
            ASSERT_TRUE (stage->valid());
            stage->limitMemory = limitAddressSpace;
        }

        void TearDown() override { stage.reset(); }

        Vst3Module module { modulePath() };
        std::unique_ptr<Stage> stage;
    };

    const auto rowName = [] (const auto& testCase) { return testName (testCase.param.name); };
}

//==============================================================================
// Blocks, set-ups and arrangements: the answer, the host's buffers, and the
// audio afterwards.
class Vst3Processing : public Vst3Rows {};

TEST_P (Vst3Processing, AnswersWithoutHarm)
{
    const auto failure = GetParam().run (*stage);
    EXPECT_TRUE (failure.empty()) << failure;

    const auto later = afterwards (*stage);
    EXPECT_TRUE (later.empty()) << "afterwards: " << later;
}

INSTANTIATE_TEST_SUITE_P (Vst3Module, Vst3Processing, ::testing::ValuesIn (processRows()), rowName);

//==============================================================================
// Parameter values that are not numbers keep the parameter as it is.
class Vst3ParameterValues : public Vst3Rows {};

TEST_P (Vst3ParameterValues, KeepTheParameter)
{
    const auto failure = GetParam().run (*stage);
    EXPECT_TRUE (failure.empty()) << failure;

    const auto parameters = parametersAfterwards (*stage);
    EXPECT_TRUE (parameters.empty()) << "afterwards: " << parameters;

    const auto later = afterwards (*stage);
    EXPECT_TRUE (later.empty()) << "afterwards: " << later;
}

INSTANTIATE_TEST_SUITE_P (Vst3Module, Vst3ParameterValues, ::testing::ValuesIn (parameterRows()), rowName);
