#pragma once

// Checks a host's process call before the framework's VST3 layer touches any
// of its buffers, and runs blocks longer than the layer's scratch channels
// hold in pieces that fit. Included by the patched wrapper after the
// framework's VST3 helpers (juce_VST3Common.h), whose own bus checks it uses,
// so a block is taken or refused exactly as the layer would read it.

#include <algorithm>
#include <optional>
#include <vector>

// The pieces share the block's MIDI buffer, whose event times are not split.
static_assert (! (JucePlugin_WantsMidiInput || JucePlugin_ProducesMidiOutput || JucePlugin_IsMidiEffect),
               "blocks run in pieces would need their MIDI events split too");

namespace prismora::vst3process
{
    namespace Vst = Steinberg::Vst;
    using Steinberg::int32;
    using Steinberg::tresult;
    using BusMap = std::vector<juce::DynamicChannelMapping>;

    // The scratch channels hold at most this many samples, whatever maximum
    // the host sets up (an absurd one would otherwise be allocated whole).
    inline constexpr int maxScratchSamples = 1 << 16;

    template <typename FloatType>
    FloatType**& channelsOf (Vst::AudioBusBuffers& bus)
    {
        return juce::getAudioBusPointer (juce::detail::Tag<FloatType>{}, bus);
    }

    // Silences every output channel the host handed over, skipping whatever
    // is not there. Counts must already be known not to be negative.
    template <typename FloatType>
    void silenceOutputs (Vst::ProcessData& data)
    {
        if (data.outputs == nullptr)
            return;

        for (int32 b = 0; b < data.numOutputs; ++b)
            if (auto** channels = channelsOf<FloatType> (data.outputs[b]))
                for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
                    if (channels[c] != nullptr)
                        std::fill (channels[c], channels[c] + data.numSamples, FloatType {});
    }

    inline bool anyNegativeChannelCount (const Vst::AudioBusBuffers* buses, int32 count)
    {
        return std::any_of (buses, buses + count, [] (const auto& bus) { return bus.numChannels < 0; });
    }

    template <typename FloatType>
    std::optional<tresult> busRefusal (Vst::ProcessData& data, int scratchSamples, const BusMap& inputs, const BusMap& outputs)
    {
        using namespace Steinberg;

        if (data.numOutputs > 0 && data.outputs == nullptr)
            return kInvalidArgument;

        const auto refuse = [&data] (tresult answer)
        {
            silenceOutputs<FloatType> (data);
            return answer;
        };

        if (anyNegativeChannelCount (data.outputs, data.numOutputs))
            return refuse (kInvalidArgument);

        if (data.numInputs > 0 && data.inputs == nullptr)
            return refuse (kInvalidArgument);

        if (anyNegativeChannelCount (data.inputs, data.numInputs))
            return refuse (kInvalidArgument);

        // Never prepared (process before initialize), or out of memory.
        if (scratchSamples <= 0)
            return refuse (kResultFalse);

        // Buses that do not match the arrangement: the layer would run the
        // processor on silence and drop its output; the host hears silence
        // either way, and is told.
        const auto ins  = juce::countValidBuses<FloatType> (data.inputs,  data.numInputs);
        const auto outs = juce::countValidBuses<FloatType> (data.outputs, data.numOutputs);

        if (! juce::validateLayouts<FloatType> (data.inputs, data.inputs + ins, inputs)
            || ! juce::validateLayouts<FloatType> (data.outputs, data.outputs + outs, outputs))
            return refuse (kResultFalse);

        return {};
    }

    // Empty when the block may be processed; else the answer for the host,
    // whose outputs have been silenced where that can be done safely (not
    // when a count is negative or the buffers are not of the set-up type).
    inline std::optional<tresult> refusalOf (Vst::ProcessData& data, int32 setUpSampleSize, int scratchSamples,
                                             const BusMap& inputs, const BusMap& outputs)
    {
        using namespace Steinberg;

        if (data.numSamples < 0 || data.numInputs < 0 || data.numOutputs < 0)
            return kInvalidArgument;

        // Parameters alone, no audio.
        if (data.numSamples == 0 && data.numInputs == 0 && data.numOutputs == 0)
            return {};

        if (data.symbolicSampleSize != setUpSampleSize)
            return kResultFalse;

        return setUpSampleSize == Vst::kSample64 ? busRefusal<double> (data, scratchSamples, inputs, outputs)
                                                 : busRefusal<float>  (data, scratchSamples, inputs, outputs);
    }

    //==============================================================================
    // The host's buses for one piece of a block: the buses the layer reads,
    // each channel pointer moved on to the piece's first sample. Room for
    // every channel is made on the message thread, whenever the bus maps
    // change; the audio thread only fills it in.
    class BlockPieces
    {
    public:
        void prepare (const BusMap& inputMap, const BusMap& outputMap)
        {
            inputs.prepare (inputMap);
            outputs.prepare (outputMap);
        }

        // False when the room made does not fit these buses (the maps
        // changed without a new prepare).
        template <typename FloatType>
        bool pieceOf (const Vst::ProcessData& block, int32 start, int32 length,
                      const BusMap& inputMap, const BusMap& outputMap, Vst::ProcessData& piece)
        {
            piece = block;
            piece.numSamples = length;

            return inputs.fill<FloatType> (block.inputs, block.numInputs, inputMap, start, piece.inputs, piece.numInputs)
                && outputs.fill<FloatType> (block.outputs, block.numOutputs, outputMap, start, piece.outputs, piece.numOutputs);
        }

    private:
        struct Buses
        {
            void prepare (const BusMap& map)
            {
                buses.assign (map.size(), {});
                first.clear();
                room.clear();

                size_t total = 0;

                for (const auto& bus : map)
                {
                    first.push_back (total);
                    room.push_back (bus.size());
                    total += bus.size();
                }

                floats.assign (total, nullptr);
                doubles.assign (total, nullptr);
            }

            template <typename FloatType>
            bool fill (Vst::AudioBusBuffers* host, int32 count, const BusMap& map, int32 start,
                       Vst::AudioBusBuffers*& pieceBuses, int32& pieceCount)
            {
                // The layer reads the buses up to the first one without channels.
                const auto valid = (size_t) juce::countValidBuses<FloatType> (host, count);

                if (valid > buses.size() || map.size() != buses.size())
                    return false;

                auto& pointers = pointersFor (juce::detail::Tag<FloatType>{});

                for (size_t b = 0; b < valid; ++b)
                {
                    auto& bus = buses[b];
                    bus = {};
                    bus.silenceFlags = host[b].silenceFlags;

                    // The layer reads no channel of a bus the host has not activated.
                    if (! map[b].isHostActive())
                        continue;

                    const auto numChannels = (size_t) host[b].numChannels;

                    if (numChannels > room[b])
                        return false;

                    auto** from = channelsOf<FloatType> (host[b]);
                    auto* to = pointers.data() + first[b];

                    for (size_t c = 0; c < numChannels; ++c)
                        to[c] = from[c] + start;

                    bus.numChannels = (int32) numChannels;
                    channelsOf<FloatType> (bus) = to;
                }

                pieceBuses = buses.data();
                pieceCount = (int32) valid;
                return true;
            }

            std::vector<float*>&  pointersFor (juce::detail::Tag<float>)  { return floats; }
            std::vector<double*>& pointersFor (juce::detail::Tag<double>) { return doubles; }

            std::vector<Vst::AudioBusBuffers> buses;
            std::vector<size_t> first, room;
            std::vector<float*> floats;
            std::vector<double*> doubles;
        };

        Buses inputs, outputs;
    };
}
