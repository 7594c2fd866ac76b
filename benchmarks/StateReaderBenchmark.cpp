// The time one setStateInformation call takes: our own state, every row of
// the shared damaged-state table, and texts of 64 KiB and 1 MiB, both ones
// the reader parses (the most references it takes, all in one value) and
// ones it refuses.

#include <PrismoraAudioProcessor.h>
#include <TestHooks.h>

#if PRISMORA_TEST_HOOKS
 #include "LocalHttpServer.h"
#endif

#include "DamagedStates.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
    using namespace prismora::damaged;

    std::unique_ptr<PrismoraAudioProcessor> makeProcessor()
    {
       #if PRISMORA_TEST_HOOKS
        prismoraTestSetUpdateAddress (prismora::test::refusedUpdateAddress().c_str());
       #endif

        return std::make_unique<PrismoraAudioProcessor>();
    }

    void read (benchmark::State& state, const Bytes& blob)
    {
        auto p = makeProcessor();

        for (auto _ : state)
            p->setStateInformation (blob.data(), (int) blob.size());

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.size());
    }

    // A value of `size` bytes with 64 references spread over it: each costs
    // the framework's reader a copy of the value so far.
    std::string referencesInALongValue (size_t size)
    {
        const std::string piece = std::string (size / 64, '1') + "&amp;";
        return element (R"(kvEnable="0" kvParam1="0.5" other=")" + repeated (piece, 64) + R"(")");
    }

    std::string textInOurElement (size_t size)
    {
        return element (R"(kvEnable="0" kvParam1="0.5")", std::string (size, 'x'));
    }

    // Refused at the end: the last reference is one too many.
    std::string tooManyReferences (size_t size)
    {
        return element (R"(kvEnable="0")", std::string (size, 'x') + repeated ("&lt;", 65));
    }
}

static void ourState (benchmark::State& state)   { read (state, startState()); }
BENCHMARK (ourState);

static void damagedRow (benchmark::State& state)
{
    const auto row = rows().at ((size_t) state.range (0));
    state.SetLabel (row.name);
    read (state, row.blob);
}
BENCHMARK (damagedRow)->DenseRange (0, (int) rows().size() - 1);

static void referencesInLongValue (benchmark::State& state)  { read (state, blobOf (referencesInALongValue ((size_t) state.range (0)))); }
static void longTextInOurElement (benchmark::State& state)   { read (state, blobOf (textInOurElement ((size_t) state.range (0)))); }
static void refusedLongText (benchmark::State& state)        { read (state, blobOf (tooManyReferences ((size_t) state.range (0)))); }
BENCHMARK (referencesInLongValue)->Arg (64 << 10)->Arg (1 << 20)->Unit (benchmark::kMillisecond);
BENCHMARK (longTextInOurElement)->Arg (64 << 10)->Arg (1 << 20)->Unit (benchmark::kMillisecond);
BENCHMARK (refusedLongText)->Arg (64 << 10)->Arg (1 << 20)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
