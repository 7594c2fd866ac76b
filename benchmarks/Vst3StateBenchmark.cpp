// setState through the built Prismora.so's VST3 component, loaded with
// dlopen and driven through the bare VST3 interfaces: each envelope row of
// the guard tests (our saved state among them) through each kind of host
// stream. A host restores sessions on its message thread, so each must take
// well below a frame of the user interface (milliseconds).

#define INIT_CLASS_IID
#include "Vst3Guard.h"
#include "Vst3LinuxModule.h"
#include "OpenModule.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

using namespace prismora::vst3guard::test;

namespace
{
    using prismora::vst3linux::componentId;
    using prismora::vst3linux::controllerId;

    IPluginFactory& factory()
    {
        static IPluginFactory* const loaded = []
        {
            void* module = prismora::bench::openModule (PRISMORA_VST3_PATH);
            auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
            auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (module, "GetPluginFactory"));

            if (entry == nullptr || getFactory == nullptr || ! entry (module))
                std::abort();

            return getFactory();
        }();

        return *loaded;
    }

    void setState (benchmark::State& state, const Bytes& bytes, StreamKind kind)
    {
        Instance instance (factory(), componentId, controllerId);
        const auto start = componentState (prismora::damaged::startState(), false);

        if (! instance.valid())
        {
            state.SkipWithError ("no working instance");
            return;
        }

        for (auto _ : state)
        {
            state.PauseTiming();
            instance.restore (start, true);
            auto stream = std::make_unique<ByteStream> (bytes, kind.sizeable, kind.pieceSize);
            state.ResumeTiming();

            benchmark::DoNotOptimize (instance.component->setState (stream.get()));
        }
    }

    const bool registered = []
    {
        for (const auto& row : envelopeRows())
        {
            for (const auto& kind : streamKinds)
            {
                const auto name = "SetState/" + row.name + "/" + kind.name;
                benchmark::RegisterBenchmark (name.c_str(), [bytes = row.state, kind] (benchmark::State& s) { setState (s, bytes, kind); })
                    ->Unit (benchmark::kMicrosecond)
                    ->MinTime (0.05);
            }
        }

        return true;
    }();
}

BENCHMARK_MAIN();
