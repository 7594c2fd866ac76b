#pragma once

// A VST2 effect record as a host reaches it: its callbacks read at their
// byte offsets in the 64-bit layout, the same on Linux and Windows. Plain
// C++, so the Linux and the Windows test programs can share the rows that
// drive it.

#include <cstdint>
#include <cstring>

namespace prismora::vst2record
{
    // Plug-in opcodes used by the shared rows.
    enum : std::int32_t
    {
        effOpen = 0, effSetSampleRate = 10, effSetBlockSize = 11, effMainsChanged = 12, effGetChunk = 23,
        effString2Parameter = 27, effSetSpeakerArrangement = 42, effGetTailSize = 52, effSetProcessPrecision = 77
    };

    struct Record
    {
        void* effect = nullptr;

        std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                                void* ptr = nullptr, float opt = 0.0f) const
        {
            return field<Dispatcher> (8) (effect, opcode, index, value, ptr, opt);
        }

        void setParameter (std::int32_t index, float value) const { field<SetParameter> (24) (effect, index, value); }
        float getParameter (std::int32_t index) const             { return field<GetParameter> (32) (effect, index); }

        void process (float** inputs, float** outputs, std::int32_t frames) const
        {
            field<Process<float>> (120) (effect, inputs, outputs, frames);
        }

        void process (double** inputs, double** outputs, std::int32_t frames) const
        {
            field<Process<double>> (128) (effect, inputs, outputs, frames);
        }

    private:
        using Dispatcher = std::intptr_t (*) (void*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
        using SetParameter = void (*) (void*, std::int32_t, float);
        using GetParameter = float (*) (void*, std::int32_t);
        template <typename Sample>
        using Process = void (*) (void*, Sample**, Sample**, std::int32_t);

        template <typename T>
        T field (std::size_t offset) const
        {
            T value;
            std::memcpy (&value, static_cast<const char*> (effect) + offset, sizeof (T));
            return value;
        }
    };
}
