// effSetChunk (bank) through the built Prismora.so, loaded with dlopen and
// driven through its record with a host callback that answers only the
// version question: a good state, then each shared damaged state. A host
// restores sessions on its message thread, so each must take well below a
// frame of the user interface (milliseconds).

#include "DamagedStates.h"
#include "OpenModule.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace
{
    // The record's first fields in the 64-bit layout: magic, then the dispatcher.
    using Dispatcher = std::intptr_t (*) (void*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    using HostCallback = Dispatcher;
    using Entry = void* (*) (HostCallback);

    constexpr std::int32_t effClose = 1, effSetChunk = 24, audioMasterVersion = 1;

    std::intptr_t host (void*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    Entry loadEntry()
    {
        static Entry entry = []
        {
            void* module = prismora::bench::openModule (PRISMORA_VST2_PATH);
            return reinterpret_cast<Entry> (dlsym (module, "VSTPluginMain"));
        }();

        return entry;
    }

    void setChunk (benchmark::State& state, const prismora::damaged::Bytes& blob)
    {
        void* effect = loadEntry() (host);
        const auto dispatcher = *reinterpret_cast<Dispatcher*> (static_cast<char*> (effect) + 8);
        auto start = prismora::damaged::startState();
        prismora::damaged::Bytes copy;

        for (auto _ : state)
        {
            state.PauseTiming();
            dispatcher (effect, effSetChunk, 0, (std::intptr_t) start.size(), start.data(), 0.0f);
            copy = blob;
            state.ResumeTiming();

            benchmark::DoNotOptimize (dispatcher (effect, effSetChunk, 0, (std::intptr_t) copy.size(), copy.data(), 0.0f));
        }

        dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("SetChunk/good state", [] (benchmark::State& s)
        {
            setChunk (s, prismora::damaged::blobOf (prismora::damaged::element (
                             R"(kvEnable="0" kvParam1="0.5" kvParam2="0.125" kvParam3="1")")));
        })->Unit (benchmark::kMicrosecond);

        for (const auto& row : prismora::damaged::rows())
        {
            const auto blob = row.blob;
            benchmark::RegisterBenchmark ((std::string ("SetChunk/") + row.name).c_str(),
                                          [blob] (benchmark::State& s) { setChunk (s, blob); })
                ->Unit (benchmark::kMicrosecond);
        }

        return true;
    }();
}

BENCHMARK_MAIN();
