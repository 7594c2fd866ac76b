#pragma once

// VST2 block calls a careless or hostile host makes, shared by the Linux and
// the Windows tests: blocks while suspended or before any resume, negative
// and zero frame counts, missing arrays and channels, channels given twice or
// on top of each other, blocks longer than the block size the host set, and
// odd block sizes and sample rates before them.
//
// Each row sets the scene with host calls, runs one block of impulses and
// checks every buffer the host owns, with guard zones around each channel:
// the block is processed correctly, silenced, or left untouched, and nothing
// is written anywhere else. Then a resume and a plain block must be
// processed correctly. Every row runs for 32-bit and for 64-bit samples.

#include "Vst2Record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace prismora::vst2process
{
    using vst2record::Record;

    enum class Pointer
    {
        own,              // a buffer of its own
        none,             // null
        inPlace,          // the channel's input buffer
        sameAsLeft,       // whatever the first output channel was given
        otherInput,       // the other channel's input buffer
        ownInputPlusOne   // the channel's input buffer, one sample on
    };

    struct Channels
    {
        bool array = true;              // false: a null array
        std::vector<Pointer> pointers;  // the array holds exactly these
    };

    enum class Outcome { processed, silent, untouched };

    // Host calls before the block, in order. Two steps stand for more than one call.
    struct Step
    {
        std::int32_t opcode;
        std::intptr_t value = 0;
        float opt = 0.0f;
    };

    inline constexpr std::int32_t validBlock = -1;   // a plain block, processed and checked
    inline constexpr std::int32_t monoLayout = -2;   // speaker arrangement mono in, mono out

    struct Row
    {
        const char* name;   // letters and digits only
        std::vector<Step> before;
        std::int32_t frames;
        Outcome outcome;
        Channels inputs { true, { Pointer::own, Pointer::own } };
        Channels outputs { true, { Pointer::own, Pointer::own } };
    };

    inline std::vector<Row> rows()
    {
        using P = Pointer;
        using O = Outcome;
        using vst2record::effMainsChanged;
        using vst2record::effSetBlockSize;
        using vst2record::effSetSampleRate;

        const Step resume { effMainsChanged, 1 }, suspend { effMainsChanged, 0 }, block { validBlock };
        const auto blockSize = [] (std::intptr_t n) { return Step { effSetBlockSize, n }; };
        const auto rate = [] (float r) { return Step { effSetSampleRate, 0, r }; };
        const auto pair = [] (P left, P right) { return Channels { true, { left, right } }; };
        const Channels stereo = pair (P::own, P::own), noArray { false, {} };
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto inf = std::numeric_limits<float>::infinity();
        constexpr auto most = std::numeric_limits<std::int32_t>::max();
        constexpr auto least = std::numeric_limits<std::int32_t>::min();

        return {
            // Order of calls.
            { "BeforeAnyResume",                 {},                                   64, O::processed },
            { "AfterResume",                     { rate (48000), blockSize (64), resume }, 64, O::processed },
            { "SuspendedAfterABlock",            { resume, block, suspend },           64, O::silent },
            { "SuspendedAfterABlockNullOutput",  { resume, block, suspend },           64, O::silent, stereo, pair (P::own, P::none) },
            { "SuspendedBeforeItsFirstBlock",    { resume, suspend },                  64, O::processed },
            { "SuspendedBeforeAnyResume",        { suspend },                          64, O::processed },

            // Frame counts.
            { "MinusOneFrame",                   { resume },                           -1, O::untouched },
            { "MostNegativeFrames",              { resume },                        least, O::untouched },
            { "ZeroFrames",                      { resume },                            0, O::processed },
            { "ZeroFramesNullOutput",            { resume },                            0, O::processed, stereo, pair (P::own, P::none) },
            { "MoreFramesThanTheBlockSize",      { blockSize (64), resume },         3000, O::processed },

            // Arrays and channels.
            { "NoInputArray",                    { resume },                           64, O::silent, noArray },
            { "NoOutputArray",                   { resume },                           64, O::untouched, stereo, noArray },
            { "NoArrays",                        { resume },                           64, O::untouched, noArray, noArray },
            { "NullLeftInput",                   { resume },                           64, O::silent, pair (P::none, P::own) },
            { "NullRightInput",                  { resume },                           64, O::silent, pair (P::own, P::none) },
            { "NullLeftOutput",                  { blockSize (64), resume },           64, O::processed, stereo, pair (P::none, P::own) },
            { "NullRightOutput",                 { blockSize (64), resume },           64, O::processed, stereo, pair (P::own, P::none) },
            { "NullOutputs",                     { blockSize (64), resume },           64, O::processed, stereo, pair (P::none, P::none) },
            { "NullOutputLongerThanTheBlockSize", { blockSize (64), resume },        3000, O::processed, stereo, pair (P::own, P::none) },
            { "NullOutputAfterBlockSizeZero",    { blockSize (0), resume },           256, O::processed, stereo, pair (P::own, P::none) },
            { "NullOutputAfterBlockSizeMinusOne", { blockSize (-1), resume },         256, O::processed, stereo, pair (P::own, P::none) },
            { "NullOutputAfterBlockSizeMost",    { blockSize (most), resume },        256, O::processed, stereo, pair (P::own, P::none) },
            { "NullOutputBlockSizeZeroWhileResumed", { blockSize (64), resume, block, blockSize (0) }, 256, O::processed, stereo, pair (P::none, P::own) },
            { "SharedOutputLongerThanTheBlockSize", { blockSize (64), resume },      3000, O::processed, stereo, pair (P::own, P::sameAsLeft) },
            { "InPlace",                         { resume },                         3000, O::processed, stereo, pair (P::inPlace, P::inPlace) },
            { "OutputsOnTheOtherInputs",         { resume },                         3000, O::processed, stereo, pair (P::otherInput, P::otherInput) },
            { "OutputOverlapsItsInput",          { resume },                         1000, O::processed, stereo, pair (P::ownInputPlusOne, P::own) },
            { "MonoOneChannelArrays",            { { monoLayout }, resume },           64, O::processed, { true, { P::own } }, { true, { P::own } } },
            { "MonoNullSecondChannels",          { { monoLayout }, resume },           64, O::processed, pair (P::own, P::none), pair (P::own, P::none) },
            { "MonoNullOutputLongerThanTheBlockSize", { { monoLayout }, blockSize (16), resume }, 3000, O::processed, { true, { P::own } }, { true, { P::none } } },

            // Block sizes and sample rates.
            { "BlockSizeZero",                   { blockSize (0), resume },           256, O::processed },
            { "BlockSizeMinusOne",               { blockSize (-1), resume },          256, O::processed },
            { "BlockSizeWiderThan32Bits",        { blockSize ((std::intptr_t) 0x100000040ll), resume }, 256, O::processed, stereo, pair (P::own, P::none) },
            { "SampleRateNotANumber",            { rate (nan), resume },               64, O::processed },
            { "SampleRateInfinite",              { rate (inf), resume },               64, O::processed },
            { "SampleRateZero",                  { rate (0.0f), resume },              64, O::processed },
        };
    }

    inline std::string precisionName (bool doublePrecision) { return doublePrecision ? "Double" : "Float"; }

    //==============================================================================
    namespace detail
    {
        constexpr int guard = 16;         // samples on each side of a channel
        constexpr double guardValue = -777.0, untouchedOutput = 99.0;

        // The enhancer's impulse response with all three gains at 1.
        inline const std::vector<double> response { 4.5, -1.5, -1.5, -0.5 };

        // Impulses at the start, across the seams of 1024-sample pieces, and
        // near the end, always followed by silence long enough to leave the
        // enhancer's history at zero.
        inline std::vector<int> impulsePositions (std::int32_t frames)
        {
            std::vector<int> at;

            if (frames >= 16)
            {
                at.push_back (0);

                for (int seam = 1022; seam + 16 < frames; seam += 1024)
                    at.push_back (seam);

                at.push_back (frames - 8);
            }

            return at;
        }

        template <typename Sample>
        struct Buffer
        {
            std::vector<Sample> samples, expected;

            explicit Buffer (int length, double fill)
                : samples ((size_t) (length + 2 * guard), Sample (guardValue))
            {
                std::fill (samples.begin() + guard, samples.end() - guard, Sample (fill));
                expected = samples;
            }

            Sample* start() { return samples.data() + guard; }
            Sample* expectedAt (const Sample* p) { return expected.data() + (p - samples.data()); }
            bool holds (const Sample* p) const { return p >= samples.data() && p < samples.data() + samples.size(); }
        };

        template <typename Sample>
        struct Block
        {
            std::vector<Buffer<Sample>> ins, outs;
            std::vector<Sample*> inputs, outputs;
            std::vector<std::vector<double>> dry;   // each input channel as it was

            Block (const Row& row, int numChannels)
            {
                const auto frames = row.frames;
                const int length = frames > 0 ? frames + 1 : 16;   // one spare for a shifted output
                const auto at = impulsePositions (frames);

                for (size_t c = 0; c < 2; ++c)
                {
                    ins.emplace_back (length, 0.0);
                    outs.emplace_back (length, untouchedOutput);
                    dry.emplace_back ((size_t) std::max (frames, 0), 0.0);

                    for (const auto p : at)
                    {
                        ins[c].start()[p] = Sample (double (c + 1));
                        dry[c][(size_t) p] = double (c + 1);
                    }

                    ins[c].expected = ins[c].samples;
                }

                for (size_t c = 0; c < row.inputs.pointers.size(); ++c)
                    inputs.push_back (row.inputs.pointers[c] == Pointer::none ? nullptr : ins[c].start());

                for (size_t c = 0; c < row.outputs.pointers.size(); ++c)
                {
                    switch (row.outputs.pointers[c])
                    {
                        case Pointer::own:              outputs.push_back (outs[c].start()); break;
                        case Pointer::none:             outputs.push_back (nullptr); break;
                        case Pointer::inPlace:          outputs.push_back (ins[c].start()); break;
                        case Pointer::sameAsLeft:       outputs.push_back (outputs.front()); break;
                        case Pointer::otherInput:       outputs.push_back (ins[1 - c].start()); break;
                        case Pointer::ownInputPlusOne:  outputs.push_back (ins[c].start() + 1); break;
                    }
                }

                // What the host's memory must hold afterwards: each channel the
                // plug-in writes, in channel order, where the host gave it memory.
                for (int c = 0; c < numChannels && c < (int) outputs.size() && frames > 0; ++c)
                {
                    if (row.outcome == Outcome::untouched || ! row.outputs.array || outputs[(size_t) c] == nullptr)
                        continue;

                    auto* to = expectedIn (outputs[(size_t) c]);

                    for (int i = 0; i < frames; ++i)
                        to[i] = Sample (row.outcome == Outcome::silent ? 0.0 : enhanced (dry[(size_t) c], i));
                }
            }

            static double enhanced (const std::vector<double>& in, int i)
            {
                double y = 0.0;

                for (int k = 0; k < (int) response.size() && k <= i; ++k)
                    y += in[(size_t) (i - k)] * response[(size_t) k];

                return y;
            }

            Sample* expectedIn (Sample* p)
            {
                for (auto* list : { &ins, &outs })
                    for (auto& b : *list)
                        if (b.holds (p))
                            return b.expectedAt (p);

                return nullptr;
            }

            void run (const Record& plugin, const Row& row)
            {
                const auto inputsBefore = inputs, outputsBefore = outputs;
                plugin.process (row.inputs.array ? inputs.data() : nullptr,
                                row.outputs.array ? outputs.data() : nullptr, row.frames);

                EXPECT_EQ (inputs, inputsBefore) << "the input array was written";
                EXPECT_EQ (outputs, outputsBefore) << "the output array was written";
            }

            void check (const std::string& what)
            {
                for (auto* list : { &ins, &outs })
                {
                    for (size_t b = 0; b < list->size(); ++b)
                    {
                        const auto& buffer = (*list)[b];
                        const auto name = what + (list == &ins ? ", input buffer " : ", output buffer ") + std::to_string (b);

                        for (size_t i = 0; i < buffer.samples.size(); ++i)
                        {
                            const bool inGuard = i < (size_t) guard || i >= buffer.samples.size() - (size_t) guard;
                            ASSERT_EQ (buffer.samples[i], buffer.expected[i])
                                << name << (inGuard ? ", guard zone" : "") << ", sample " << (long long) i - guard;
                        }
                    }
                }
            }
        };

        inline int layoutChannels (const Row& row)
        {
            for (const auto& s : row.before)
                if (s.opcode == monoLayout)
                    return 1;

            return 2;
        }

        inline void setMonoLayout (const Record& plugin)
        {
            // Two speaker arrangements: type, channel count and eight speaker records.
            std::vector<std::int32_t> in (226, 0), out (226, 0);
            in[1] = out[1] = 1;   // type 0, mono
            ASSERT_EQ (plugin.dispatch (vst2record::effSetSpeakerArrangement, 0, (std::intptr_t) in.data(), out.data()), 1);
        }

        template <typename Sample>
        void plainBlock (const Record& plugin, int channels, const std::string& what)
        {
            Row plain { "Plain", {}, 64, Outcome::processed };
            Block<Sample> b (plain, channels);
            b.run (plugin, plain);
            b.check (what);
        }
    }

    // One row, start to end, on an instance that is open and otherwise new.
    template <typename Sample>
    void run (const Row& row, const Record& plugin)
    {
        using namespace vst2record;

        plugin.dispatch (effOpen);
        plugin.dispatch (effSetProcessPrecision, 0, std::is_same_v<Sample, double> ? 1 : 0);

        for (std::int32_t p = 0; p < 4; ++p)
            plugin.setParameter (p, 1.0f);

        const int channels = detail::layoutChannels (row);

        for (const auto& s : row.before)
        {
            if (s.opcode == validBlock)
                ASSERT_NO_FATAL_FAILURE (detail::plainBlock<Sample> (plugin, channels, "the block before"));
            else if (s.opcode == monoLayout)
                ASSERT_NO_FATAL_FAILURE (detail::setMonoLayout (plugin));
            else
                plugin.dispatch (s.opcode, 0, s.value, nullptr, s.opt);
        }

        detail::Block<Sample> block (row, channels);
        block.run (plugin, row);
        ASSERT_NO_FATAL_FAILURE (block.check ("the block"));

        // Still a working instance: resumed, it processes a plain block correctly.
        plugin.dispatch (effMainsChanged, 0, 1);
        ASSERT_NO_FATAL_FAILURE (detail::plainBlock<Sample> (plugin, channels, "the block after a resume"));
        EXPECT_EQ (plugin.dispatch (effGetTailSize), 0);
    }
}
