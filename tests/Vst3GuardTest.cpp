// The built VST3 module against damaged states and odd host calls: every
// state goes to the component's setState and the controller's
// setComponentState through the bare VST3 interfaces, on the module loaded
// from its bundle as a host loads it.

#include "Vst3Guard.h"
#include "LocalHttpServer.h"
#include "Vst3LinuxModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace prismora::vst3guard::test;
namespace damaged = prismora::damaged;

namespace
{
    using prismora::vst3linux::componentId;
    using prismora::vst3linux::controllerId;
    using prismora::vst3linux::modulePath;
    using LoadedModule = prismora::vst3linux::Module;

    // Ends the process if a call has not returned in time: a hang fails the
    // row instead of stalling the run.
    class Watchdog
    {
    public:
        Watchdog (std::string what, std::chrono::seconds limit)
            : thread ([this, what, limit]
              {
                  std::unique_lock<std::mutex> lock (mutex);

                  if (! done.wait_for (lock, limit, [this] { return finished; }))
                  {
                      std::fprintf (stderr, "%s: no answer within %d s\n", what.c_str(), (int) limit.count());
                      std::_Exit (2);
                  }
              })
        {
        }

        ~Watchdog()
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                finished = true;
            }

            done.notify_all();
            thread.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread thread;
    };

    constexpr auto timeLimit = std::chrono::seconds (10);

    class GuardedState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (module.factory, nullptr) << module.error;
            instance = std::make_unique<Instance> (*module.factory, componentId, controllerId);
            ASSERT_TRUE (instance->valid());

            // The start: the shared start values, not bypassed.
            ASSERT_EQ (instance->restore (componentState (damaged::startState(), false), true), kResultTrue);
            expectValues (damaged::startValues);
            ASSERT_FALSE (instance->bypassed());
            before = instance->saved();
        }

        void TearDown() override { instance.reset(); }

        void expectValues (const Values& v)
        {
            const auto shownValues = instance->values();
            EXPECT_EQ (shownValues.enable, shown (v.enable));
            EXPECT_NEAR (shownValues.gain1, shown (v.gain1), 1.0e-6);
            EXPECT_NEAR (shownValues.gain2, shown (v.gain2), 1.0e-6);
            EXPECT_NEAR (shownValues.gain3, shown (v.gain3), 1.0e-6);
        }

        tresult restoreInTime (const Bytes& state, bool sizeable, const std::string& what, int32 pieceSize = 0)
        {
            Watchdog watchdog (what, timeLimit);
            return instance->restore (state, sizeable, pieceSize);
        }

        LoadedModule module { modulePath() };
        std::unique_ptr<Instance> instance;
        Bytes before;
    };
}

//==============================================================================
// Damaged envelopes (the VST2-compatible forms, the preset file, the
// framework's private data) are refused whole; the valid ones load whole.
class Envelopes : public GuardedState, public ::testing::WithParamInterface<EnvelopeRow> {};

TEST_P (Envelopes, RefusedWholeOrLoadedWhole)
{
    const auto& row = GetParam();

    for (const auto& kind : streamKinds)
    {
        SCOPED_TRACE (kind.name);
        const auto answer = restoreInTime (row.state, kind.sizeable, row.name, kind.pieceSize);

        if (row.accepted)
        {
            EXPECT_EQ (answer, kResultTrue);
            expectValues (newValues);
            EXPECT_EQ (instance->bypassed(), row.bypassed);

            // Back to the start for the next stream kind.
            ASSERT_EQ (instance->restore (before, true), kResultTrue);
        }
        else
        {
            EXPECT_EQ (answer, kResultFalse);
            EXPECT_EQ (instance->saved(), before) << "a refused state changed the settings";
            expectValues (damaged::startValues);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3State, Envelopes, ::testing::ValuesIn (envelopeRows()),
                          [] (const auto& testCase) { return testName (testCase.param.name); });

//==============================================================================
// The processor's own damaged rows, in a sound envelope: the processor's
// reader decides on its contents, and the bypass goes with what it takes.
class ProcessorStates : public GuardedState, public ::testing::WithParamInterface<ProcessorRow> {};

TEST_P (ProcessorStates, TakenOrLeftAsTheProcessorDecides)
{
    const auto& row = GetParam();
    const auto answer = restoreInTime (row.state, true, row.name);

    if (row.row.accepted)
    {
        EXPECT_EQ (answer, kResultTrue);
        expectValues (row.row.expected);
        EXPECT_EQ (instance->bypassed(), row.state != row.row.blob);   // the saved form carries the bypass on
    }
    else
    {
        EXPECT_EQ (answer, kResultFalse);
        EXPECT_EQ (instance->saved(), before) << "a refused state changed the settings";
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3State, ProcessorStates, ::testing::ValuesIn (processorRows()),
                          [] (const auto& testCase) { return testName (testCase.param.name); });

//==============================================================================
// Saved states with bytes changed at random (fixed seed): each is refused
// whole or taken whole, in time, with no sanitizer report.
TEST_F (GuardedState, MutatedSavedStatesAreTakenOrRefusedWhole)
{
    const std::vector<Bytes> seeds {
        componentState (newBlob(), true),
        presetOf (componentState (newBlob(), false)),
    };

    std::uint32_t random = 0x2545F491;
    const auto next = [&random] { random ^= random << 13; random ^= random >> 17; random ^= random << 5; return random; };

    for (int i = 0; i < 300; ++i)
    {
        auto state = seeds[(size_t) i % seeds.size()];

        for (int changes = 1 + (int) (next() % 4); --changes >= 0;)
        {
            const auto at = next() % state.size();

            switch (next() % 4)
            {
                case 0:  state[at] = (unsigned char) next(); break;
                case 1:  state.resize (at + 1); break;
                case 2:  state[at] ^= 0x80; break;
                default: state.insert (state.begin() + at, (unsigned char) next()); break;
            }
        }

        const auto answer = restoreInTime (state, (i & 1) != 0, "mutation " + std::to_string (i));
        ASSERT_TRUE (answer == kResultTrue || answer == kResultFalse) << i;

        if (answer == kResultFalse)
        {
            ASSERT_EQ (instance->saved(), before) << "mutation " << i << " was refused but changed the settings";
        }

        ASSERT_EQ (instance->restore (before, true), kResultTrue);
    }
}

//==============================================================================
// Host calls with odd arguments. CTest runs each row in a process of its own,
// so a row that crashes or trips a sanitizer fails alone.
class HostCalls : public ::testing::TestWithParam<Probe> {};

TEST_P (HostCalls, AnswerWithoutHarm)
{
    // As hosts do. The framework's Linux message queue can still be
    // written to while the module's teardown closes it (seen once, under
    // heavy load); that teardown race is not what these rows probe.
    std::signal (SIGPIPE, SIG_IGN);

    LoadedModule module (modulePath());
    ASSERT_NE (module.factory, nullptr) << module.error;

    Instance instance (*module.factory, componentId, controllerId);
    ASSERT_TRUE (instance.valid());

    ProbeTarget target { module.factory, &instance };
    const auto failure = GetParam().run (target);
    EXPECT_TRUE (failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P (Vst3Module, HostCalls, ::testing::ValuesIn (probes (componentId)),
                          [] (const auto& testCase) { return testName (testCase.param.name); });
