// setState through the built Prismora.so's VST3 component, loaded with
// dlopen and driven through the bare VST3 interfaces: each envelope row of
// the guard tests (our saved state among them) through each kind of host
// stream. A host restores sessions on its message thread, so each must take
// well below a frame of the user interface (milliseconds).

#define INIT_CLASS_IID
#include "Vst3Guard.h"
#include "TestHookLookup.h"
#include "UpdateAddresses.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace prismora::vst3guard::test;

namespace
{
    // As stored on Linux (reading order).
    const TUID componentId  { 0x56, 0x53, 0x54, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    const TUID controllerId { 0x56, 0x53, 0x45, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };

    IPluginFactory& factory()
    {
        static IPluginFactory* const loaded = []
        {
            void* module = dlopen (PRISMORA_VST3_PATH, RTLD_NOW | RTLD_LOCAL);

            if (module == nullptr)
            {
                std::fprintf (stderr, "%s\n", dlerror());
                std::abort();
            }

            // A test build: keep the update check on this machine.
            using namespace prismora::test;

            if (auto setAddress = findTestHook<SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress"))
                setAddress (refusedUpdateAddress().c_str());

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
