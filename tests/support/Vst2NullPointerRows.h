#pragma once

// VST2 host calls that carry a null where a pointer belongs, shared by the
// Linux and the Windows tests. Plain C++, opcode numbers written out, so a
// bare host on either system can run them.
//
// Every row must answer 0 and change nothing: no parameter, no state, no
// layout, nothing written through a pointer that was given, and no call back
// to the host.

#include <cstdint>
#include <vector>

namespace prismora::vst2null
{
    enum class Pointers
    {
        none,            // ptr null, value as in the row
        valueOnly,       // ptr null, value a host buffer
        ptrOnly          // value null, ptr a host buffer
    };

    struct Row
    {
        const char* name;    // a test name: letters and digits only
        std::int32_t opcode;
        std::int32_t index = 0;
        std::intptr_t value = 0;
        float opt = 0.0f;
        Pointers pointers = Pointers::none;
    };

    constexpr std::int32_t fourCC (const char (&c)[5])
    {
        return (std::int32_t) (((std::uint32_t) (unsigned char) c[0] << 24) | ((std::uint32_t) (unsigned char) c[1] << 16)
                               | ((std::uint32_t) (unsigned char) c[2] << 8) | (std::uint32_t) (unsigned char) c[3]);
    }

    inline std::vector<Row> rows()
    {
        return {
            { "SetProgramName",            4 },
            { "GetProgramName",            5 },
            { "GetParamLabel",             6, 0 },
            { "GetParamDisplay",           7, 1 },
            { "GetParamName",              8, 3 },
            { "EditGetRect",              13 },
            { "EditOpenWithoutWindow",    14 },
            { "GetChunkBank",             23, 0 },
            { "GetChunkProgram",          23, 1 },
            { "SetChunkBank",             24, 0, 125 },
            { "SetChunkProgram",          24, 1, 125 },
            { "ProcessEvents",            25 },
            { "GetProgramNameIndexed",    29, 0 },
            { "GetInputProperties",       33, 0 },
            { "GetOutputProperties",      34, 1 },
            { "SetSpeakerArrangementNone", 42 },
            { "GetEffectName",            45 },
            { "GetVendorString",          47 },
            { "GetProductString",         48 },
            { "VendorSpecificVst3Id",     50, fourCC ("stCA"), fourCC ("FUID") },
            { "VendorSpecificVst3IdLower", 50, fourCC ("stCa"), fourCC ("FUID") },
            { "VendorSpecificParamText",  50, 7, 1, 0.5f },
            { "CanDo",                    51 },
            { "GetParameterProperties",   56, 0 },
            { "GetMidiProgramName",       62 },
            { "GetMidiProgramCategory",   64 },
            { "GetMidiKeyName",           66 },
            { "GetSpeakerArrangementNone", 69 },
            { "GetSpeakerArrangementNoOutput", 69, 0, 0, 0.0f, Pointers::valueOnly },
            { "GetSpeakerArrangementNoInput",  69, 0, 0, 0.0f, Pointers::ptrOnly },
            { "ShellGetNextPlugin",       70 },
            { "BeginLoadBank",            75 },
            { "BeginLoadProgram",         76 },
        };
    }
}
