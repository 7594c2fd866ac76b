// The Windows VST3 module against odd audio blocks, processing set-ups, bus
// arrangements and parameter values: the same rows as on Linux
// (tests/support/Vst3ProcessRows.h), on the module loaded with LoadLibrary.
// Each row is its own test program run, so a row that brought the module
// down would stand alone.

#include "Vst3WindowsModule.h"
#include "Vst3ProcessRows.h"

#include <gtest/gtest.h>

using namespace prismora::vst3process::test;

namespace
{
    using prismora::winvst3::componentId;
    using prismora::winvst3::controllerId;
    using WindowsModule = prismora::winvst3::Module;

    class WindowsRows : public ::testing::TestWithParam<Row>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (module.factory, nullptr);
            stage = std::make_unique<Stage> (*module.factory, componentId, controllerId);
            ASSERT_TRUE (stage->valid());
        }

        void TearDown() override { stage.reset(); }

        WindowsModule module;
        std::unique_ptr<Stage> stage;
    };

    const auto rowName = [] (const auto& testCase) { return testName (testCase.param.name); };
}

class WindowsVst3Processing : public WindowsRows {};

TEST_P (WindowsVst3Processing, AnswersWithoutHarm)
{
    const auto failure = GetParam().run (*stage);
    EXPECT_TRUE (failure.empty()) << failure;

    const auto later = afterwards (*stage);
    EXPECT_TRUE (later.empty()) << "afterwards: " << later;
}

INSTANTIATE_TEST_SUITE_P (Vst3Module, WindowsVst3Processing, ::testing::ValuesIn (processRows()), rowName);

class WindowsVst3ParameterValues : public WindowsRows {};

TEST_P (WindowsVst3ParameterValues, KeepTheParameter)
{
    const auto failure = GetParam().run (*stage);
    EXPECT_TRUE (failure.empty()) << failure;

    const auto parameters = parametersAfterwards (*stage);
    EXPECT_TRUE (parameters.empty()) << "afterwards: " << parameters;

    const auto later = afterwards (*stage);
    EXPECT_TRUE (later.empty()) << "afterwards: " << later;
}

INSTANTIATE_TEST_SUITE_P (Vst3Module, WindowsVst3ParameterValues, ::testing::ValuesIn (parameterRows()), rowName);
