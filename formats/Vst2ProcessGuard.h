#pragma once

// The VST2 record's block callbacks (processReplacing, processDoubleReplacing)
// with a fence of our own in front of the framework's. The framework follows
// every pointer the host passes and trusts every count; the fence lets a
// block through only when the framework can run it without harm:
//
// - A negative frame count: nothing is touched (there is no length to write).
// - No output array: nothing is processed or written.
// - No input array, a null input channel, or a block while the host has the
//   instance suspended (the framework freed its channel tables): the host's
//   output channels are cleared. A powered-down effect is silent, and its
//   history stays as it was for the next resume. The first block after
//   creation or after a resume still goes through, as before: the framework
//   resumes the instance by itself then, and hosts that never resume rely on it.
// - A null output channel (a disabled channel), an output channel given twice,
//   or one that shares memory with an input other than its own: the channel
//   is processed in a buffer of our own instead, in pieces of at most
//   `scratchFrames` samples, and copied out where the host gave memory. The
//   framework would use a temporary channel sized from the last block size,
//   whatever the block, and copy between overlapping buffers. The history
//   carries across pieces, so the audio is that of one whole block.
// - An exception out of the framework: the block is silenced.
//
// Everything else reaches the framework as it came. The fence follows the
// host's resume and suspend calls and the channel counts of the layout
// through the dispatcher, per instance. One set-up call is fenced there too:
// effSetSampleRate with a rate that is not finite keeps the rate as it was
// (the framework would answer effGetTailSize with an undefined conversion).

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace prismora::vst2audio
{
    using Dispatch = Vst2::VstIntPtr (*) (Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                          Vst2::VstIntPtr value, void* ptr, float opt);

    // The largest piece handed to the framework when a channel is processed
    // in our own buffer.
    inline constexpr int scratchFrames = 1024;

    // Puts the fenced callbacks into a record the framework has just made.
    // `query` answers the framework's pin properties. False when the instance
    // cannot be looked after; it must then not reach the host.
    bool attach (Vst2::AEffect* effect, Dispatch query);

    // After the framework has closed the instance.
    void detach (Vst2::AEffect* effect);

    // A host call on its way to the framework (`next`): resume, suspend, the
    // speaker arrangement and the sample rate are followed or fenced here.
    Vst2::VstIntPtr dispatch (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                              Vst2::VstIntPtr value, void* ptr, float opt, Dispatch next);
}
