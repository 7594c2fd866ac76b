// The enhancer as the host hears it: blocks through processBlock, compared
// bit for bit with the expected samples.

#include <PrismoraAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using Samples = std::vector<double>;

    // Normalised values: low goes to phaseParam1, mid to phaseParam2 and high to phaseParam3, as
    // setGains shows.
    struct Gains { float low, mid, high; };

    // Accepts any layout, so the block loop can be driven with fewer inputs
    // than outputs, as a host could after a failed layout change.
    class AnyLayoutProcessor : public PrismoraAudioProcessor
    {
    protected:
        // Accepting every layout lets setLayout install mono in with stereo out.
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };

    void setGains (PrismoraAudioProcessor& p, Gains g)
    {
        p.phaseParam1->setValueNotifyingHost (g.low);
        p.phaseParam2->setValueNotifyingHost (g.mid);
        p.phaseParam3->setValueNotifyingHost (g.high);
    }

    // Returns whether the processor took the layout, and the callers assert it.
    bool setLayout (PrismoraAudioProcessor& p, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return p.setBusesLayout (layout);
    }

    // Channel count comes from the vector and length from the first channel. Every channel must
    // hold at least that many samples.
    juce::AudioBuffer<double> bufferOf (const std::vector<Samples>& channels)
    {
        juce::AudioBuffer<double> buffer ((int) channels.size(), (int) channels.front().size());

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, channels[(size_t) ch][(size_t) i]);

        return buffer;
    }

    Samples channelOf (const juce::AudioBuffer<double>& buffer, int ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        return Samples (data, data + buffer.getNumSamples());
    }

    // Runs the double-precision processBlock with an empty MIDI buffer.
    void process (PrismoraAudioProcessor& p, juce::AudioBuffer<double>& buffer)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    Samples negated (Samples s)
    {
        for (auto& x : s)
            x = -x;
        return s;
    }

    // A fixed seed gives the same sequence each time. nextDouble is in [0, 1), so the samples lie
    // in [-1, 1).
    Samples noise (int n, int seed)
    {
        juce::Random random (seed);
        Samples s ((size_t) n);
        for (auto& x : s)
            x = random.nextDouble() * 2.0 - 1.0;
        return s;
    }

    // Snapshot of the enhancer's per-channel history: previous input, first-stage and second-stage
    // values for channels 0 and 1. History{} is all zeros.
    struct History { double input[2], stage1[2], stage2[2]; };

    History historyOf (const PrismoraAudioProcessor& p)
    {
        const auto& e = *p.bandEnhancer;
        return { { e.previousInput[0], e.previousInput[1] },
                 { e.previousStage1[0], e.previousStage1[1] },
                 { e.previousStage2[0], e.previousStage2[1] } };
    }

    // Exact equality: the history must match bit for bit.
    void expectSameHistory (const History& a, const History& b)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (a.input[ch], b.input[ch]) << "channel " << ch;
            EXPECT_EQ (a.stage1[ch], b.stage1[ch]) << "channel " << ch;
            EXPECT_EQ (a.stage2[ch], b.stage2[ch]) << "channel " << ch;
        }
    }
}

// From zero history, both channels of a stereo block; the right channel gets
// the negated input and must give the negated output, on its own history.
TEST (BlockProcessing, ResponsesFromZeroHistory)
{
    struct Row
    {
        const char* name;
        Gains gains;
        Samples input;
        Samples expected;
        // Lets rows whose output differs from the input only during the first samples check just
        // the settled part.
        size_t settledFrom;   // samples before this index are not checked
    };

    const auto constant = Samples (8, 0.3);
    const auto random = noise (16, 7);

    // Impulse, all gains 1: 4.5 first, as traced in the AAX reference, then -1.5. With the highest
    // band only, the impulse gives (1-0.5)*4+1 = 3, then -2. Alternating ±1 makes x-a1 = x from
    // the second sample, so the output is 5x. A constant fills all three averages by index 3, and
    // every band difference is then exactly zero.
    const Row rows[] {
        { "impulse, all gains 1",  { 1, 1, 1 }, { 1, 0, 0, 0, 0, 0 },        { 4.5, -1.5, -1.5, -0.5, 0, 0 }, 0 },
        { "impulse, highest band", { 0, 0, 1 }, { 1, 0, 0, 0, 0 },           { 3, -2, 0, 0, 0 },              0 },
        { "impulse, middle band",  { 0, 1, 0 }, { 1, 0, 0, 0, 0 },           { 2, 0, -1, 0, 0 },              0 },
        { "impulse, lowest band",  { 1, 0, 0 }, { 1, 0, 0, 0, 0 },           { 1.5, 0.5, -0.5, -0.5, 0 },     0 },
        { "step, all gains 1",     { 1, 1, 1 }, { 1, 1, 1, 1, 1, 1 },        { 4.5, 3, 1.5, 1, 1, 1 },        0 },
        { "alternating, highest",  { 0, 0, 1 }, { 1, -1, 1, -1, 1, -1, 1 },  { 3, -5, 5, -5, 5, -5, 5 },      1 },
        { "constant, mixed gains", { 0.3f, 0.7f, 0.9f }, constant,          constant,                         3 },
        { "constant, all gains 1", { 1, 1, 1 }, constant,                    constant,                         3 },
        { "all gains 0",           { 0, 0, 0 }, random,                      random,                           0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        PrismoraAudioProcessor p;
        setGains (p, row.gains);

        // The right channel gets the negated input. Negating and halving are exact in double, so
        // its output must be the exact negation, computed on its own history.
        auto buffer = bufferOf ({ row.input, negated (row.input) });
        process (p, buffer);

        const auto left = channelOf (buffer, 0);
        const auto right = channelOf (buffer, 1);

        for (size_t i = row.settledFrom; i < row.expected.size(); ++i)
        {
            EXPECT_EQ (left[i], row.expected[i]) << "sample " << i;
            EXPECT_EQ (right[i], -row.expected[i]) << "sample " << i;
        }
    }
}

// A block split anywhere gives the same samples: the history carries over
// and gains are read per sample.
TEST (BlockProcessing, HistoryCarriesAcrossBlocksAndPrepare)
{
    const auto input = noise (64, 3);

    PrismoraAudioProcessor whole;
    setGains (whole, { 0.2f, 0.5f, 0.9f });
    auto all = bufferOf ({ input, input });
    process (whole, all);

    PrismoraAudioProcessor split;
    setGains (split, { 0.2f, 0.5f, 0.9f });
    Samples out;

    // Lengths 5, 1, 0 and 58 cover all 64 samples, including an empty block mid-stream. Each block
    // gets its own prepareToPlay and releaseResources, at changing sample rates.
    for (auto [start, length] : { std::pair { 0, 5 }, { 5, 1 }, { 6, 0 }, { 6, 58 } })
    {
        split.prepareToPlay (start % 2 == 0 ? 44100.0 : 96000.0, length);   // touches no history
        Samples part (input.begin() + start, input.begin() + start + length);
        auto buffer = bufferOf ({ part, part });
        process (split, buffer);
        split.releaseResources();
        const auto left = channelOf (buffer, 0);
        out.insert (out.end(), left.begin(), left.end());
    }

    // Only the left channel is compared; the right gets the same input.
    EXPECT_EQ (out, channelOf (all, 0));
}

TEST (BlockProcessing, SwitchOffPassesInputAndFreezesHistory)
{
    PrismoraAudioProcessor p;
    setGains (p, { 0.4f, 0.6f, 0.8f });

    auto warmUp = bufferOf ({ noise (32, 1), noise (32, 2) });
    process (p, warmUp);

    const auto frozen = historyOf (p);
    // Copy of the enhancer as it stands after warm-up, used below to predict the first samples
    // once the switch is back on.
    const BandEnhancer reference = *p.bandEnhancer;

    p.enableParam->setValueNotifyingHost (0.3f);   // below 0.5: off
    const auto input = noise (16, 4);
    auto off = bufferOf ({ input, negated (input) });
    process (p, off);

    EXPECT_EQ (channelOf (off, 0), input);
    EXPECT_EQ (channelOf (off, 1), negated (input));
    // While off, the history must not move.
    expectSameHistory (historyOf (p), frozen);

    // Back on: the first samples use the old history.
    p.enableParam->setValueNotifyingHost (1.0f);
    auto on = bufferOf ({ input, negated (input) });
    process (p, on);

    BandEnhancer expected = reference;
    for (size_t i = 0; i < input.size(); ++i)
    {
        double l = 0, r = 0;
        // Reads the gains back through get(), so the prediction uses the processor's own stored
        // values. The last argument is false here, against true in the mono test below.
        expected.processSample (input[i], -input[i], &l, &r, p.phaseParam1->get(), p.phaseParam2->get(),
                                p.phaseParam3->get(), false);
        EXPECT_EQ (on.getSample (0, (int) i), l) << "sample " << i;
        EXPECT_EQ (on.getSample (1, (int) i), r) << "sample " << i;
    }
}

TEST (BlockProcessing, NotANumberSwitchCountsAsOff)
{
    PrismoraAudioProcessor p;
    setGains (p, { 1, 1, 1 });
    // NaN is not at or above any threshold, so the switch must count as off.
    p.enableParam->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    const Samples impulse { 1, 0, 0, 0 };
    auto buffer = bufferOf ({ impulse, impulse });
    process (p, buffer);

    EXPECT_EQ (channelOf (buffer, 0), impulse);
    // History{} is all zeros: nothing was fed into the enhancer.
    expectSameHistory (historyOf (p), History {});
}

// Fewer inputs than outputs: the extra outputs are cleared whether or not the
// switch is on, and channel 0 alone is processed.
TEST (BlockProcessing, ExtraOutputChannelsAreClearedAndOnlyChannelZeroRuns)
{
    for (bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "switch on" : "switch off");
        AnyLayoutProcessor p;
        ASSERT_TRUE (setLayout (p, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
        ASSERT_EQ (p.getTotalNumInputChannels(), 1);
        ASSERT_EQ (p.getTotalNumOutputChannels(), 2);

        setGains (p, { 1, 1, 1 });
        p.enableParam->setValueNotifyingHost (enabled ? 1.0f : 0.0f);

        // Channel 1 holds 9s so that clearing it to zero is visible.
        auto buffer = bufferOf ({ { 1, 0, 0, 0, 0 }, { 9, 9, 9, 9, 9 } });
        process (p, buffer);

        // Switch on gives the all-gains-1 impulse response on channel 0. Switch off passes the
        // impulse through.
        const auto expected = enabled ? Samples { 4.5, -1.5, -1.5, -0.5, 0 } : Samples { 1, 0, 0, 0, 0 };
        EXPECT_EQ (channelOf (buffer, 0), expected);
        EXPECT_EQ (channelOf (buffer, 1), Samples (5, 0.0));
        // A zero previousInput for channel 1 shows channel 1 never entered the enhancer.
        EXPECT_EQ (p.bandEnhancer->previousInput[1], 0.0);
    }
}

// Mono runs the left history only; the right one waits for stereo to resume.
TEST (BlockProcessing, MonoMovesOnlyTheLeftHistory)
{
    PrismoraAudioProcessor p;
    setGains (p, { 0.1f, 0.2f, 0.3f });

    auto stereo = bufferOf ({ noise (8, 5), noise (8, 6) });
    process (p, stereo);
    const auto afterStereo = historyOf (p);
    BandEnhancer reference = *p.bandEnhancer;

    ASSERT_TRUE (setLayout (p, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    ASSERT_EQ (p.getTotalNumInputChannels(), 1);

    const Samples impulse { 1, 0, 0, 0, 0, 0 };
    auto mono = bufferOf ({ impulse });
    process (p, mono);

    // The reference must leave this untouched when called with true, as the check at the end
    // shows.
    double unused = 0;
    for (size_t i = 0; i < impulse.size(); ++i)
    {
        double expected = 0;
        reference.processSample (impulse[i], impulse[i], &expected, &unused,
                                 p.phaseParam1->get(), p.phaseParam2->get(), p.phaseParam3->get(), true);
        EXPECT_EQ (mono.getSample (0, (int) i), expected) << "sample " << i;
    }

    const auto afterMono = historyOf (p);
    EXPECT_EQ (afterMono.input[1], afterStereo.input[1]);
    EXPECT_EQ (afterMono.stage1[1], afterStereo.stage1[1]);
    EXPECT_EQ (afterMono.stage2[1], afterStereo.stage2[1]);
    // The mono block ended on a zero sample, so the left previous input is 0.
    EXPECT_EQ (afterMono.input[0], 0.0);
    EXPECT_EQ (unused, 0.0);
}

TEST (BlockProcessing, ZeroLengthBlockChangesNothing)
{
    PrismoraAudioProcessor p;
    setGains (p, { 1, 1, 1 });
    auto warmUp = bufferOf ({ noise (8, 8), noise (8, 9) });
    process (p, warmUp);
    const auto before = historyOf (p);

    // Zero samples through both the double and the float path must leave the history as it was.
    juce::AudioBuffer<double> empty (2, 0);
    process (p, empty);
    expectSameHistory (historyOf (p), before);

    juce::AudioBuffer<float> emptyFloat (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (emptyFloat, midi);
    expectSameHistory (historyOf (p), before);
}

// One non-finite sample spoils that output and the next three of its own
// channel, whatever the gains; from the fifth on the channel is finite again.
TEST (BlockProcessing, NonFiniteInputRecoversAfterFourSamples)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero gains included: a non-finite value times 0 is NaN, so the bad output spreads whatever
    // the gains.
    const Gains gainSets[] { { 0, 0, 0 }, { 1, 1, 1 }, { 0.25f, 0, 0 }, { 0, 0, 0.5f } };

    for (double bad : { inf, -inf, nan })
        for (const auto& gains : gainSets)
        {
            SCOPED_TRACE (testing::Message() << bad << " gains " << gains.low << "/" << gains.mid << "/" << gains.high);
            PrismoraAudioProcessor p;
            setGains (p, gains);

            auto left = noise (16, 11);
            // A bad sample at 5 stays in the history one step per stage: input, first average,
            // second average. Outputs 5 to 8 are non-finite, and 9 is finite again.
            left[5] = bad;
            const auto right = noise (16, 12);
            auto buffer = bufferOf ({ left, right });
            process (p, buffer);

            for (int i = 0; i < 16; ++i)
            {
                EXPECT_EQ (std::isfinite (buffer.getSample (0, i)), i < 5 || i > 8) << "left sample " << i;
                // The right channel has its own history, so it is never touched.
                EXPECT_TRUE (std::isfinite (buffer.getSample (1, i))) << "right sample " << i;
            }
        }
}

// The float path is the double path on widened samples, narrowed back, in
// the host's own storage.
TEST (BlockProcessing, FloatPathEqualsDoublePathAndKeepsHostStorage)
{
    constexpr int n = 300;
    std::vector<float> left ((size_t) n), right ((size_t) n);
    juce::Random random (21);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        right[(size_t) i] = random.nextFloat() - 0.5f;
    }

    PrismoraAudioProcessor viaDouble, viaFloat;
    for (auto* p : { &viaDouble, &viaFloat })
        setGains (*p, { 0.7f, 0.123f, 1.0f });

    auto wide = bufferOf ({ Samples (left.begin(), left.end()), Samples (right.begin(), right.end()) });
    process (viaDouble, wide);

    float* channels[] { left.data(), right.data() };
    // The buffer wraps the host's arrays directly, without copying.
    juce::AudioBuffer<float> hostBuffer (channels, 2, n);
    juce::MidiBuffer midi;
    viaFloat.processBlock (hostBuffer, midi);

    // The same pointers afterwards show processing wrote into the host's storage in place.
    EXPECT_EQ (hostBuffer.getReadPointer (0), left.data());
    EXPECT_EQ (hostBuffer.getReadPointer (1), right.data());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (hostBuffer.getSample (ch, i), (float) wide.getSample (ch, i)) << "channel " << ch << " sample " << i;

    expectSameHistory (historyOf (viaFloat), historyOf (viaDouble));
}

// A host buffer flagged clear is processed as zeros: history still holding
// signal rings out for three samples, then silence.
TEST (BlockProcessing, FloatBufferFlaggedClearIsProcessedAsZeros)
{
    PrismoraAudioProcessor p;
    setGains (p, { 1, 1, 1 });

    juce::AudioBuffer<float> buffer (2, 8);
    juce::MidiBuffer midi;
    buffer.clear();
    // An impulse on the last sample of each channel leaves it in the history for the next block.
    buffer.setSample (0, 7, 1.0f);
    buffer.setSample (1, 7, -1.0f);
    p.processBlock (buffer, midi);   // an impulse on the last sample fills the history

    buffer.clear();
    // clear() both zeroes the samples and sets the cleared flag, which the next block carries into
    // processBlock.
    ASSERT_TRUE (buffer.hasBeenCleared());
    p.processBlock (buffer, midi);

    // The impulse response of all gains 1, from its second sample on.
    const float expected[] { -1.5f, -1.5f, -0.5f, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), expected[i]) << "sample " << i;
        EXPECT_EQ (buffer.getSample (1, i), -expected[i]) << "sample " << i;
    }
    // Writing the ring-out clears the flag, so a host reading it would not skip these samples.
    EXPECT_FALSE (buffer.hasBeenCleared());

    // Once the history is silent, a cleared block stays silent.
    buffer.clear();
    // With the history now silent, a cleared block must come out all zeros.
    p.processBlock (buffer, midi);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (buffer.getSample (0, i), 0.0f);
}
