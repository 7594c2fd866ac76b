#pragma once

#include <cstddef>

// Plain C++ with no framework types: the VST3 state guard, compiled apart
// from the processor, uses it too.
namespace prismora::utf8
{
    // Length of the well-formed UTF-8 sequence at p (at most `available`
    // bytes), or 0 when none starts there: cut short, a stray continuation
    // byte, an overlong form, a surrogate or a value beyond U+10FFFF.
    inline std::size_t wellFormedSequenceLength (const unsigned char* p, std::size_t available)
    {
        const auto lead = p[0];

        if (lead < 0x80)
            return 1;

        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;   // bounds of the second byte

        if (lead >= 0xC2 && lead <= 0xDF)      { length = 2; }
        else if (lead == 0xE0)                 { length = 3; low = 0xA0; }
        else if (lead == 0xED)                 { length = 3; high = 0x9F; }
        else if (lead >= 0xE1 && lead <= 0xEF) { length = 3; }
        else if (lead == 0xF0)                 { length = 4; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3) { length = 4; }
        else if (lead == 0xF4)                 { length = 4; high = 0x8F; }
        else                                   return 0;

        if (length > available || p[1] < low || p[1] > high)
            return 0;

        for (std::size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return 0;

        return length;
    }
}
