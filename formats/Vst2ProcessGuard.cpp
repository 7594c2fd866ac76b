#include "Vst2ProcessGuard.h"
#include "Vst2InstanceTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace prismora::vst2audio
{
    namespace
    {
        // The most channels on a side that a record may announce; the
        // plug-in has two.
        constexpr int maxChannels = 8;

        // Our own output channels, one piece long: made with the instance, so
        // that the audio thread never allocates them.
        template <typename Sample>
        struct Scratch
        {
            explicit Scratch (int channels) : samples (new Sample[(size_t) channels * (size_t) scratchFrames]) {}

            Sample* channel (int c) noexcept { return samples.get() + (size_t) c * (size_t) scratchFrames; }

            std::unique_ptr<Sample[]> samples;
        };

        // What the fence knows of one instance. The host's audio thread reads
        // it while its dispatcher calls change it, hence the atomics.
        struct Instance
        {
            Instance (int inputChannels, int outputChannels)
                : maxInputs (inputChannels), maxOutputs (outputChannels), floats (outputChannels), doubles (outputChannels) {}

            const int maxInputs, maxOutputs;                // as the record announces them
            std::atomic<int> inputs { 0 }, outputs { 0 };   // channels the framework reads and writes now
            std::atomic<bool> resumed { false };            // the framework has its channel tables
            std::atomic<bool> resumesByItself { true };     // the framework resumes on the next block

            Scratch<float> floats;
            Scratch<double> doubles;

            Scratch<float>& scratch (float*) noexcept   { return floats; }
            Scratch<double>& scratch (double*) noexcept { return doubles; }
        };

        InstanceTable<Instance>& instances()
        {
            static InstanceTable<Instance> table;
            return table;
        }

        // The framework's callbacks: one of each serves every instance.
        std::atomic<Vst2::AEffectProcessProc> frameworkProcess { nullptr };
        std::atomic<Vst2::AEffectProcessDoubleProc> frameworkProcessDouble { nullptr };

        Vst2::AEffectProcessProc framework (float*) noexcept         { return frameworkProcess.load(); }
        Vst2::AEffectProcessDoubleProc framework (double*) noexcept  { return frameworkProcessDouble.load(); }

        // How many channels of a side the framework's current layout has: its
        // pin properties answer 1 for each of them.
        int channelsOnSide (Vst2::AEffect* effect, Dispatch query, Vst2::VstInt32 opcode, int most)
        {
            int count = 0;

            for (; count < most; ++count)
            {
                Vst2::VstPinProperties pin {};

                if (query (effect, opcode, count, 0, &pin, 0.0f) == 0)
                    break;
            }

            return count;
        }

        void countChannels (Vst2::AEffect* effect, Instance& instance, Dispatch query)
        {
            instance.inputs = channelsOnSide (effect, query, Vst2::effGetInputProperties, instance.maxInputs);
            instance.outputs = channelsOnSide (effect, query, Vst2::effGetOutputProperties, instance.maxOutputs);
        }

        template <typename Sample>
        void silence (Sample** outputs, int numOutputs, Vst2::VstInt32 frames)
        {
            for (int c = 0; c < numOutputs; ++c)
                if (outputs[c] != nullptr)
                    std::fill_n (outputs[c], frames, Sample (0));
        }

        bool overlap (const void* a, const void* b, size_t bytes) noexcept
        {
            const auto x = reinterpret_cast<std::uintptr_t> (a);
            const auto y = reinterpret_cast<std::uintptr_t> (b);
            return x < y + bytes && y < x + bytes;
        }

        // An output channel the framework cannot write in place: none at all,
        // one given for an earlier channel too, or one that shares memory with
        // an input other than its own (the framework copies each input onto
        // its output before it reads the next input).
        template <typename Sample>
        bool needsScratch (Sample** inputs, int numInputs, Sample** outputs, int channel, Vst2::VstInt32 frames)
        {
            auto* out = outputs[channel];

            if (out == nullptr)
                return true;

            for (int c = 0; c < channel; ++c)
                if (outputs[c] == out)
                    return true;

            const auto bytes = (size_t) frames * sizeof (Sample);

            for (int c = 0; c < numInputs; ++c)
                if (! (c == channel && inputs[c] == out) && overlap (inputs[c], out, bytes))
                    return true;

            return false;
        }

        template <typename Sample>
        void processInPieces (Vst2::AEffect* effect, Instance& instance, Sample** inputs, Sample** outputs,
                              Vst2::VstInt32 frames, const bool (&scratched)[maxChannels], int numInputs, int numOutputs)
        {
            auto& scratch = instance.scratch (static_cast<Sample*> (nullptr));
            const auto process = framework (static_cast<Sample*> (nullptr));
            Sample* in[maxChannels] {};
            Sample* out[maxChannels] {};
            Vst2::VstInt32 done = 0;

            do
            {
                const auto piece = std::min (frames - done, (Vst2::VstInt32) scratchFrames);

                for (int c = 0; c < numInputs; ++c)
                    in[c] = inputs[c] + done;

                for (int c = 0; c < numOutputs; ++c)
                    out[c] = scratched[c] ? scratch.channel (c) : outputs[c] + done;

                process (effect, in, out, piece);

                // In channel order, as the framework copies its own temporary
                // channels back: of two channels given one buffer, the later wins.
                for (int c = 0; c < numOutputs; ++c)
                    if (scratched[c] && outputs[c] != nullptr)
                        std::memcpy (outputs[c] + done, scratch.channel (c), (size_t) piece * sizeof (Sample));

                done += piece;
            }
            while (done < frames);
        }

        template <typename Sample>
        void processBlock (Vst2::AEffect* effect, Sample** inputs, Sample** outputs, Vst2::VstInt32 frames)
        {
            auto* instance = instances().find (effect);
            const auto process = framework (static_cast<Sample*> (nullptr));

            if (instance == nullptr || process == nullptr || frames < 0 || outputs == nullptr)
                return;

            const int numInputs = instance->inputs;
            const int numOutputs = instance->outputs;

            bool readable = inputs != nullptr || numInputs == 0;

            for (int c = 0; readable && c < numInputs; ++c)
                readable = inputs[c] != nullptr;

            if (! readable || ! (instance->resumed || instance->resumesByItself))
            {
                silence (outputs, numOutputs, frames);
                return;
            }

            bool scratched[maxChannels] {};
            bool anyScratched = false;

            for (int c = 0; c < numOutputs; ++c)
                anyScratched |= scratched[c] = needsScratch (inputs, numInputs, outputs, c, frames);

            // The framework resumes by itself on this block if it must.
            instance->resumesByItself = false;
            instance->resumed = true;

            try
            {
                if (anyScratched)
                    processInPieces (effect, *instance, inputs, outputs, frames, scratched, numInputs, numOutputs);
                else
                    process (effect, inputs, outputs, frames);
            }
            catch (...)
            {
                silence (outputs, numOutputs, frames);
            }
        }

        void VSTCALLBACK processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, Vst2::VstInt32 frames)
        {
            processBlock (effect, inputs, outputs, frames);
        }

        void VSTCALLBACK processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, Vst2::VstInt32 frames)
        {
            processBlock (effect, inputs, outputs, frames);
        }
    }

    bool attach (Vst2::AEffect* effect, Dispatch query)
    {
        if (effect->numInputs < 0 || effect->numInputs > maxChannels
             || effect->numOutputs < 0 || effect->numOutputs > maxChannels)
            return false;

        auto instance = std::make_unique<Instance> (effect->numInputs, effect->numOutputs);
        countChannels (effect, *instance, query);

        if (! instances().add (effect, std::move (instance)))
            return false;

        frameworkProcess.store (effect->processReplacing);
        frameworkProcessDouble.store (effect->processDoubleReplacing);
        effect->processReplacing = processReplacing;
        effect->processDoubleReplacing = processDoubleReplacing;
        return true;
    }

    void detach (Vst2::AEffect* effect)
    {
        instances().remove (effect);
    }

    Vst2::VstIntPtr dispatch (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                              Vst2::VstIntPtr value, void* ptr, float opt, Dispatch next)
    {
        auto* instance = instances().find (effect);

        if (instance == nullptr)
            return next (effect, opcode, index, value, ptr, opt);

        switch (opcode)
        {
            case Vst2::effMainsChanged:
            {
                // Blocks stop before the framework frees its tables, and start
                // again once it has built them.
                if (value == 0)
                    instance->resumed = false;

                const auto answer = next (effect, opcode, index, value, ptr, opt);

                if (value != 0)
                {
                    instance->resumesByItself = true;
                    instance->resumed = true;
                }

                return answer;
            }

            case Vst2::effSetSpeakerArrangement:
            {
                const auto answer = next (effect, opcode, index, value, ptr, opt);

                if (answer != 0)
                    countChannels (effect, *instance, next);

                return answer;
            }

            case Vst2::effSetSampleRate:
                // A rate that is not a number would make the tail size an
                // undefined conversion; the rate stays as it was.
                if (! std::isfinite (opt))
                    return 0;
                break;

            default:
                break;
        }

        return next (effect, opcode, index, value, ptr, opt);
    }
}
