// One stereo instance, every gain and the switch on, blocks of 32, 512 and
// 4096 frames. Counters: the time per sample frame and the real-time factor
// at 48 kHz.

#include <PrismoraAudioProcessor.h>
#include <TestHooks.h>

#if PRISMORA_TEST_HOOKS
 #include "UpdateAddresses.h"
#endif

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
    constexpr double sampleRate = 48000.0;

    std::unique_ptr<PrismoraAudioProcessor> makeProcessor()
    {
       #if PRISMORA_TEST_HOOKS
        // Keep the update check on this machine: a closed port answers at once.
        prismoraTestSetUpdateAddress (prismora::test::refusedUpdateAddress().c_str());
       #endif

        auto p = std::make_unique<PrismoraAudioProcessor>();
        p->phaseParam1->setValueNotifyingHost (0.25f);
        p->phaseParam2->setValueNotifyingHost (0.5f);
        p->phaseParam3->setValueNotifyingHost (0.75f);
        p->prepareToPlay (sampleRate, 4096);
        return p;
    }

    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (Sample) (0.5 * std::sin (0.013 * i + ch)));
    }

    template <typename Sample>
    void processBlock (benchmark::State& state)
    {
        const auto frames = (int) state.range (0);
        auto p = makeProcessor();
        juce::AudioBuffer<Sample> input (2, frames), buffer (2, frames);
        juce::MidiBuffer midi;
        fill (input);

        for (auto _ : state)
        {
            // Fresh input for every block, as a host writes it: processing in
            // place again and again would drive the samples to infinity. The
            // copy is timed with the block, so the figures err on the slow side.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, 0, frames);

            p->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        const auto totalFrames = (double) state.iterations() * frames;
        // Shown as a time ("4.9ns") and as audio seconds per CPU second
        // ("4.2k/s": 4200 times real time).
        state.counters["time_per_frame"] = benchmark::Counter (totalFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor"] = benchmark::Counter (totalFrames / sampleRate, benchmark::Counter::kIsRate);
    }
}

BENCHMARK_TEMPLATE (processBlock, double)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK_TEMPLATE (processBlock, float)->Arg (32)->Arg (512)->Arg (4096);

BENCHMARK_MAIN();
