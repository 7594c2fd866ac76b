// The VST2 export: the framework's entry, with our dispatcher in front of the
// framework's one. Everything passes straight through, except:
//
// - Host calls that carry a null where the framework follows a pointer
//   without looking (a text buffer, a chunk address, pin properties, the
//   capability text, speaker arrangements, the editor's window) answer 0 and
//   change nothing. A host bug must not take the host down with it.
// - Pin properties of a channel that does not exist leave the host's record
//   as it was; the framework would clear part of it before checking.
// - The parameter text query by value ('effVendorSpecific' with
//   effGetParamDisplay) takes the whole value as the parameter index; the
//   framework would cut it to 32 bits and answer for another parameter.
// - On Linux, the host's effClose runs with the framework's message thread
//   held: the framework's Linux VST2 layer runs its own message thread and
//   stops it while a host call that touches the editor runs on the host's
//   thread. An open editor holds that stop too. When a host closes an
//   instance with the editor still open, the framework deletes the editor on
//   the host's thread, and releasing the editor's hold restarts the message
//   thread while the editor's window is still being taken down: a repaint
//   due on that window can then crash the host. Holding the same stop for
//   the whole close, as the framework does for its editor calls, keeps the
//   teardown on one thread.
//
// The record's block callbacks and setParameter have fences of their own
// (Vst2ProcessGuard, Vst2ParameterGuard), which see the dispatcher calls
// they depend on before the framework does.

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#endif

#include "ContentScale.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include "Vst2ParameterGuard.h"
#include "Vst2ProcessGuard.h"

// The framework's own entry, renamed for this build (see formats/Vst2.cmake).
extern "C" Vst2::AEffect* prismoraFrameworkVSTPluginMain (Vst2::audioMasterCallback);

namespace
{
    // One function serves every instance of the framework's wrapper.
    std::atomic<Vst2::AEffectDispatcherProc> frameworkDispatcher { nullptr };

    constexpr Vst2::VstInt32 fourCC (const char (&code)[5])
    {
        return (Vst2::VstInt32) ((std::uint32_t) (unsigned char) code[0] << 24 | (std::uint32_t) (unsigned char) code[1] << 16
                                 | (std::uint32_t) (unsigned char) code[2] << 8 | (std::uint32_t) (unsigned char) code[3]);
    }

    // Host calls whose ptr the framework reads or writes without a test.
    bool needsPointer (Vst2::VstInt32 opcode)
    {
        switch (opcode)
        {
            case Vst2::effSetProgramName:
            case Vst2::effGetProgramName:
            case Vst2::effGetParamLabel:
            case Vst2::effGetParamDisplay:
            case Vst2::effGetParamName:
            case Vst2::effEditGetRect:
            case Vst2::effEditOpen:
            case Vst2::effGetChunk:
            case Vst2::effProcessEvents:
            case Vst2::effGetProgramNameIndexed:
            case Vst2::effGetInputProperties:
            case Vst2::effGetOutputProperties:
            case Vst2::effGetEffectName:
            case Vst2::effGetVendorString:
            case Vst2::effGetProductString:
            case Vst2::effCanDo:
                return true;

            default:
                return false;
        }
    }

    Vst2::VstIntPtr forwardGuarded (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                    Vst2::VstIntPtr value, void* ptr, float opt)
    {
        const auto forward = frameworkDispatcher.load();

        if (ptr == nullptr && needsPointer (opcode))
            return 0;

        switch (opcode)
        {
            case Vst2::effGetSpeakerArrangement:
                // Both value and ptr are where the framework stores its records.
                if (ptr == nullptr || value == 0)
                    return 0;
                break;

            case Vst2::effSetSpeakerArrangement:
                // Either side may be left out, but a request for neither is none.
                if (ptr == nullptr && value == 0)
                    return 0;
                break;

            case Vst2::effGetInputProperties:
            case Vst2::effGetOutputProperties:
            {
                // The host's record is written only for a channel that exists.
                Vst2::VstPinProperties pin;
                std::memcpy (&pin, ptr, sizeof (pin));
                const auto answer = forward (effect, opcode, index, value, &pin, opt);

                if (answer != 0)
                    std::memcpy (ptr, &pin, sizeof (pin));

                return answer;
            }

            case Vst2::effVendorSpecific:
                if (index == Vst2::effGetParamDisplay && (value < 0 || value >= effect->numParams))
                    return 0;

                // The editor's content scale: an unusable factor keeps the
                // current one, with the answer the host always gets.
                if (index == fourCC ("PreS") && value == fourCC ("AeCs") && ! prismora::contentscale::isUsable (opt))
                    return 1;
                break;

            default:
                break;
        }

        return forward (effect, opcode, index, value, ptr, opt);
    }

    Vst2::VstIntPtr close (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                           Vst2::VstIntPtr value, void* ptr, float opt)
    {
       #if JUCE_LINUX || JUCE_BSD
        // Declared in this order so that, as in the framework's entry, the
        // message thread is given back before the GUI layer may shut down.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::SharedResourcePointer<juce::HostDrivenEventLoop> hostDrivenLoop;
       #endif
        return frameworkDispatcher.load() (effect, opcode, index, value, ptr, opt);
    }

    Vst2::VstIntPtr VSTCALLBACK dispatcher (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                            Vst2::VstIntPtr value, void* ptr, float opt)
    {
        if (opcode == Vst2::effClose)
        {
            const auto answer = close (effect, opcode, index, value, ptr, opt);
            prismora::vst2audio::detach (effect);
            return answer;
        }

        if (prismora::vst2params::refuses (effect, opcode, index, ptr))
            return 0;

        return prismora::vst2audio::dispatch (effect, opcode, index, value, ptr, opt, forwardGuarded);
    }

    // The framework's dispatcher itself, for the fences' own questions.
    Vst2::VstIntPtr askFramework (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                  Vst2::VstIntPtr value, void* ptr, float opt)
    {
        return frameworkDispatcher.load() (effect, opcode, index, value, ptr, opt);
    }
}

#if JUCE_WINDOWS
 #define PRISMORA_VST2_EXPORT extern "C"   // exported by name through Vst2Exports.def
#else
 #define PRISMORA_VST2_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

PRISMORA_VST2_EXPORT Vst2::AEffect* VSTPluginMain (Vst2::audioMasterCallback audioMaster)
{
    auto* effect = prismoraFrameworkVSTPluginMain (audioMaster);

    if (effect != nullptr)
    {
        frameworkDispatcher.store (effect->dispatcher);
        effect->dispatcher = dispatcher;
        prismora::vst2params::attach (effect);

        // An instance whose blocks cannot be fenced is not handed out.
        if (! prismora::vst2audio::attach (effect, askFramework))
        {
            effect->dispatcher (effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
            return nullptr;
        }
    }

    return effect;
}
