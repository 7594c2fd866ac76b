#include <PrismoraAudioProcessor.h>
#include <PrismoraAudioProcessorEditor.h>
#include <TestHooks.h>

#include <benchmark/benchmark.h>

// Paints the whole editor (background, read-outs, sliders, switch, logo)
// into an image, as the framework does after each of the timer's repaints.
// "core share" is the part of one core that 20 such frames a second take.
static void BM_EditorFullPaint (benchmark::State& state)
{
    {
        PrismoraAudioProcessor processor;
        processor.phaseParam1->setValueNotifyingHost (0.123f);
        processor.phaseParam2->setValueNotifyingHost (0.5f);
        processor.phaseParam3->setValueNotifyingHost (1.0f);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::Image frame (juce::Image::ARGB, 800, 420, true);

        for (auto _ : state)
        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (200, 350));
        }

        state.counters["ms/frame"] = benchmark::Counter ((double) state.iterations() / 1000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["core share at 20 Hz"] = benchmark::Counter ((double) state.iterations() / 20.0,
                                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
