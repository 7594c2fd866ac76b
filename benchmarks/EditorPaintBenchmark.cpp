#include <PrismoraAudioProcessor.h>
#include <PrismoraAudioProcessorEditor.h>
#include <DisplayLanguage.h>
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

// Choosing the default face for a Japanese desktop on Linux, where the face
// named for Windows is missing: the first choice in a process checks the
// installed faces' glyphs; later editors reuse it. The last case checks every
// installed face (text that none draws), the cost on a machine without a
// known Japanese face.
static void BM_JapaneseTypefaceFirstChoice (benchmark::State& state)
{
    const juce::String sample (juce::CharPointer_UTF8 ("Prismoraについて サウンドデザイン 開発（株）販売 はい いいえ Version:1.0.6"));
    int round = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (prismora::typefaceToSetFor ("ja-JP", sample + juce::String (++round)));
}
BENCHMARK (BM_JapaneseTypefaceFirstChoice)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_JapaneseTypefaceLaterEditors (benchmark::State& state)
{
    const juce::String sample (juce::CharPointer_UTF8 ("Prismoraについて サウンドデザイン 開発（株）販売 はい いいえ Version:1.0.6"));

    for (auto _ : state)
        benchmark::DoNotOptimize (prismora::typefaceToSetFor ("ja-JP", sample));
}
BENCHMARK (BM_JapaneseTypefaceLaterEditors)->Unit (benchmark::kMicrosecond)->UseRealTime();

static void BM_TypefaceSearchOfEveryInstalledFace (benchmark::State& state)
{
    int round = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (prismora::typefaceToSetFor ("ja-JP", juce::String::charToString ((juce::juce_wchar) 0x10fffd) + juce::String (++round)));

    state.counters["installed_faces"] = (double) juce::Font::findAllTypefaceNames().size();
}
BENCHMARK (BM_TypefaceSearchOfEveryInstalledFace)->Unit (benchmark::kMillisecond)->UseRealTime();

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
