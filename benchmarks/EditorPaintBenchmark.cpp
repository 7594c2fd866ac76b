#include <PrismoraAudioProcessor.h>
#include <PrismoraAudioProcessorEditor.h>
#include <TestHooks.h>

#include <benchmark/benchmark.h>

// Paints the whole editor (background, read-outs, sliders, switch, logo)
// into an image, as the framework does after each of the timer's repaints.
// Reported: milliseconds per frame, and the per cent of one core that 20
// such frames a second take.
static void BM_EditorFullPaint (benchmark::State& state)
{
    {
        PrismoraAudioProcessor processor;
        processor.phaseParam1->setValueNotifyingHost (0.123f);
        processor.phaseParam2->setValueNotifyingHost (0.5f);
        processor.phaseParam3->setValueNotifyingHost (1.0f);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::Image frame (juce::Image::ARGB, 800, 420, true);

        double totalMs = 0.0;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (200, 350));
            totalMs += juce::Time::getMillisecondCounterHiRes() - start;
        }

        // 20 frames a second: the share of one core, in per cent, is ms/frame × 2.
        state.counters["ms_per_frame"] = benchmark::Counter (totalMs, benchmark::Counter::kAvgIterations);
        state.counters["core_percent_at_20Hz"] = benchmark::Counter (totalMs * 2.0, benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK (BM_EditorFullPaint)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
   #if PRISMORA_TEST_HOOKS
    // No update server here: the check fails at once.
    prismoraTestSetUpdateAddress ("http://127.0.0.1:9/prismora_update.php?v=1.0.6");
   #endif
    juce::ScopedJuceInitialiser_GUI gui;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
