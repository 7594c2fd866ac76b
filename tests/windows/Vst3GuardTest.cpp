// The Windows VST3 module against damaged states and odd host calls: the
// same rows as on Linux (tests/support/Vst3Guard.h), on the module loaded
// with LoadLibrary. Each row is its own test program run, so a row that
// brought the module down would stand alone.

#include "Vst3WindowsModule.h"
#include "Vst3Guard.h"

#include <gtest/gtest.h>

using namespace prismora::vst3guard::test;
namespace damaged = prismora::damaged;

namespace
{
    using prismora::winvst3::componentId;
    using prismora::winvst3::controllerId;
    using WindowsModule = prismora::winvst3::Module;

    // Each test starts from a fresh instance restored to the shared start state, and keeps that
    // state's saved bytes in `before` for the comparisons that follow.
    class WindowsGuardedState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (module.factory, nullptr);
            instance = std::make_unique<Instance> (*module.factory, componentId, controllerId);
            ASSERT_TRUE (instance->valid());
            // componentState wraps the start bytes, and the restore must succeed before any row is
            // tried.
            ASSERT_EQ (instance->restore (componentState (damaged::startState(), false), false), kResultTrue);
            before = instance->saved();
        }

        // Releases the instance explicitly before the fixture's module member is destroyed.
        void TearDown() override { instance.reset(); }

        // Compares what the instance shows against v passed through shown(): enable exactly, each
        // gain within 1e-6.
        void expectValues (const Values& v)
        {
            const auto shownValues = instance->values();
            EXPECT_EQ (shownValues.enable, shown (v.enable));
            EXPECT_NEAR (shownValues.gain1, shown (v.gain1), 1.0e-6);
            EXPECT_NEAR (shownValues.gain2, shown (v.gain2), 1.0e-6);
            EXPECT_NEAR (shownValues.gain3, shown (v.gain3), 1.0e-6);
        }

        WindowsModule module;
        std::unique_ptr<Instance> instance;
        Bytes before;
    };
}

class WindowsEnvelopes : public WindowsGuardedState, public ::testing::WithParamInterface<EnvelopeRow> {};

// Each row is restored once for every stream kind. An accepted row must give newValues and the
// row's bypass state; the start bytes are then restored, so the next kind begins from the same
// settings. A refused row must leave the saved bytes equal to `before`.
TEST_P (WindowsEnvelopes, RefusedWholeOrLoadedWhole)
{
    const auto& row = GetParam();

    for (const auto& kind : streamKinds)
    {
        SCOPED_TRACE (kind.name);
        const auto answer = instance->restore (row.state, kind.sizeable, kind.pieceSize);

        if (row.accepted)
        {
            EXPECT_EQ (answer, kResultTrue);
            expectValues (newValues);
            EXPECT_EQ (instance->bypassed(), row.bypassed);
            ASSERT_EQ (instance->restore (before, true), kResultTrue);
        }
        else
        {
            EXPECT_EQ (answer, kResultFalse);
            EXPECT_EQ (instance->saved(), before) << "a refused state changed the settings";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3State, WindowsEnvelopes, ::testing::ValuesIn (envelopeRows()),
                          [] (const auto& testCase) { return testName (testCase.param.name); });

class WindowsHostCalls : public ::testing::TestWithParam<Probe> {};

// Each probe gets its own module and instance. The probe returns an empty string when it found
// nothing wrong, and otherwise the text of the failure.
TEST_P (WindowsHostCalls, AnswerWithoutHarm)
{
    WindowsModule module;
    ASSERT_NE (module.factory, nullptr);
    Instance instance (*module.factory, componentId, controllerId);
    ASSERT_TRUE (instance.valid());

    ProbeTarget target { module.factory, &instance };
    const auto failure = GetParam().run (target);
    EXPECT_TRUE (failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P (Vst3Module, WindowsHostCalls, ::testing::ValuesIn (probes (componentId)),
                          [] (const auto& testCase) { return testName (testCase.param.name); });
