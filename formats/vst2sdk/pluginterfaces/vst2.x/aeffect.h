#pragma once

// Prismora's own description of the VST2 plug-in interface: the effect record
// a host receives from VSTPluginMain, the callback signatures, and the
// opcodes and flags the framework's VST2 layer uses. Written from the
// publicly documented binary interface; it declares only what the
// framework's client and hosting code need.
//
// The framework includes this file inside `namespace Vst2`, so it must
// include nothing itself and use only built-in types.

// Lets a build check that this folder, not another copy, was found.
#define PRISMORA_VST2_INTERFACE 1

#if defined (_WIN32)
 #define VSTCALLBACK __cdecl
#else
 #define VSTCALLBACK
#endif

// The interface revision this layer speaks (2.4), answered to effGetVstVersion.
#define kVstVersion 2400

typedef short VstInt16;
typedef int   VstInt32;

#if defined (_WIN64) || defined (__LP64__)
 typedef long long VstIntPtr;
#else
 typedef int VstIntPtr;
#endif

struct AEffect;

// Every call between host and plug-in carries (record, opcode, index, value, ptr, opt).
typedef VstIntPtr (VSTCALLBACK* audioMasterCallback)   (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc) (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef void      (VSTCALLBACK* AEffectProcessProc)       (AEffect*, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void      (VSTCALLBACK* AEffectProcessDoubleProc) (AEffect*, double** inputs, double** outputs, VstInt32 sampleFrames);
typedef void      (VSTCALLBACK* AEffectSetParameterProc)  (AEffect*, VstInt32 index, float value);
typedef float     (VSTCALLBACK* AEffectGetParameterProc)  (AEffect*, VstInt32 index);

#pragma pack(push, 8)

// The record the host holds for one plug-in instance. Natural alignment
// gives the 64-bit layout hosts expect: 192 bytes, with 4-byte gaps after
// `magic` and after `flags`.
struct AEffect
{
    VstInt32 magic;                        // 'VstP'
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;            // the old accumulating call; unused
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                        // effFlags* bits

    VstIntPtr resvd1;                      // reserved for the host
    VstIntPtr resvd2;

    VstInt32 initialDelay;                 // latency in samples
    VstInt32 realQualities;                // legacy, zero
    VstInt32 offQualities;                 // legacy, zero
    float ioRatio;                         // legacy, zero

    void* object;                          // the plug-in's own instance
    void* user;                            // free for the host

    VstInt32 uniqueID;
    VstInt32 version;

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];                       // reserved, zero
};

#pragma pack(pop)

static_assert (sizeof (void*) != 8 || sizeof (AEffect) == 192, "the 64-bit effect record is 192 bytes");

// Bits of AEffect::flags.
enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host callback opcodes of the original interface.
enum AudioMasterOpcodes
{
    audioMasterAutomate     = 0,           // index: parameter, opt: new normalised value
    audioMasterVersion      = 1,           // answer: the host's interface revision, 0 for none
    audioMasterCurrentId    = 2,
    audioMasterIdle         = 3,
    audioMasterPinConnected = 4
};

// Plug-in opcodes of the original interface (the dispatcher's first part).
enum AEffectOpcodes
{
    effOpen            = 0,
    effClose           = 1,
    effSetProgram      = 2,
    effGetProgram      = 3,
    effSetProgramName  = 4,
    effGetProgramName  = 5,
    effGetParamLabel   = 6,
    effGetParamDisplay = 7,
    effGetParamName    = 8,
    // 9 is unused
    effSetSampleRate   = 10,
    effSetBlockSize    = 11,
    effMainsChanged    = 12,               // value: 1 resume, 0 suspend
    effEditGetRect     = 13,               // ptr: receives an ERect*
    effEditOpen        = 14,               // ptr: the host's parent window
    effEditClose       = 15,
    // 16 to 18 are unused
    effEditIdle        = 19,
    effEditTop         = 20,
    // 21 is unused
    effIdentify        = 22,
    effGetChunk        = 23,               // ptr: receives a void*; answer: size in bytes
    effSetChunk        = 24                // value: size in bytes, ptr: the data
};
