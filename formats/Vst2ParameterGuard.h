#pragma once

// Parameter values from a VST2 host, fenced in front of the framework. The
// framework hands a host's value to the parameter as it comes, so a value
// that is not a number or infinite would reach the audio, the saved state,
// the editor and the host. As the state reader does, a non-finite value
// keeps the parameter's current value:
//
// - setParameter with a non-finite value changes nothing.
// - effString2Parameter with a text the framework would read as a
//   non-finite number ("nan", "inf", "1e999") answers 0 and changes nothing.
//
// Finite values and every index reach the framework as they came (it ignores
// an index out of range, and answers getParameter for one with 0).

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
}

namespace prismora::vst2params
{
    // Puts the fenced setParameter into a record the framework has just made.
    void attach (Vst2::AEffect* effect);

    // True for a dispatcher call that must not reach the framework; its answer is 0.
    bool refuses (const Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index, const void* ptr);
}
