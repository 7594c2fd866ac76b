// The time one setStateInformation call takes: our own state, every row of
// the shared damaged-state table, texts that fill the largest blob the reader
// takes, both ones it parses (the most references it takes, all in one value)
// and ones it refuses at their end, texts of 1 MiB, and states that each
// bring names no state before them had.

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

    // The text `make` builds around `filler` bytes, with as many as fill
    // the largest blob the reader takes, or `size` bytes of text.
    template <typename Make>
    Bytes blobFilledBy (Make make, size_t size)
    {
        const auto frame = make (1).size() - 1;   // with some filler: an empty element closes with "/>"
        const auto text = size == 0 ? prismora::statelimits::maxBlobBytes - 9 : size;
        return blobOf (make (text > frame ? text - frame : 0));
    }

    // A long value with 64 references spread over it: each costs the
    // framework's reader a copy of the value so far.
    std::string referencesInALongValue (size_t filler)
    {
        const std::string piece = std::string (filler / 64, '1') + "&amp;";
        return element (R"(kvEnable="0" kvParam1="0.5" other=")" + repeated (piece, 64) + R"(")");
    }

    std::string textInOurElement (size_t filler)
    {
        return element (R"(kvEnable="0" kvParam1="0.5")", std::string (filler, 'x'));
    }

    // Refused at the end: the last reference is one too many.
    std::string tooManyReferences (size_t filler)
    {
        return element (R"(kvEnable="0")", std::string (filler, 'x') + repeated ("&lt;", 65));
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

// Argument 0: the largest blob the reader takes; otherwise that many bytes of text.
static void referencesInLongValue (benchmark::State& state)  { read (state, blobFilledBy (referencesInALongValue, (size_t) state.range (0))); }
static void longTextInOurElement (benchmark::State& state)   { read (state, blobFilledBy (textInOurElement, (size_t) state.range (0))); }
static void refusedLongText (benchmark::State& state)        { read (state, blobFilledBy (tooManyReferences, (size_t) state.range (0))); }
BENCHMARK (referencesInLongValue)->Arg (0)->Arg (1 << 20)->Unit (benchmark::kMicrosecond);
BENCHMARK (longTextInOurElement)->Arg (0)->Arg (1 << 20)->Unit (benchmark::kMicrosecond);
BENCHMARK (refusedLongText)->Arg (0)->Arg (1 << 20)->Unit (benchmark::kMicrosecond);

// States with as many attributes as the reader takes, each name new, read
// after `range (0)` such states: the time must not grow with that count.
static void newNamesEveryState (benchmark::State& state)
{
    auto p = makeProcessor();
    int serial = 0;

    const auto next = [&serial]
    {
        std::string attributes = readAttributes();

        for (int i = 4; i < prismora::statelimits::maxAttributes; ++i)
            attributes += " s" + std::to_string (serial) + "a" + std::to_string (i) + "=\"0\"";

        ++serial;
        return blobOf (element (attributes));
    };

    for (auto i = state.range (0); --i >= 0;)
    {
        const auto blob = next();
        p->setStateInformation (blob.data(), (int) blob.size());
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto blob = next();
        state.ResumeTiming();
        p->setStateInformation (blob.data(), (int) blob.size());
    }
}
BENCHMARK (newNamesEveryState)->Arg (0)->Arg (1000)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
