// The VST2 export on Linux: the framework's entry, with one guard around the
// host's effClose.
//
// The framework's Linux VST2 layer runs its own message thread, and stops it
// while a host call that touches the editor runs on the host's thread. An
// open editor holds that stop too. When a host closes an instance with the
// editor still open, the framework deletes the editor on the host's thread,
// and releasing the editor's hold restarts the message thread while the
// editor's window is still being taken down: a repaint due on that window
// can then crash the host. Holding the same stop for the whole close, as the
// framework does for its editor calls, keeps the teardown on one thread.
//
// Everything else passes straight through to the framework's dispatcher.

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <atomic>

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

// The framework's own entry, renamed for this build (see formats/Vst2.cmake).
extern "C" Vst2::AEffect* prismoraFrameworkVSTPluginMain (Vst2::audioMasterCallback);

namespace
{
    // One function serves every instance of the framework's wrapper.
    std::atomic<Vst2::AEffectDispatcherProc> frameworkDispatcher { nullptr };

    Vst2::VstIntPtr VSTCALLBACK dispatcher (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                            Vst2::VstIntPtr value, void* ptr, float opt)
    {
        const auto forward = frameworkDispatcher.load();

        if (opcode != Vst2::effClose)
            return forward (effect, opcode, index, value, ptr, opt);

        // Declared in this order so that, as in the framework's entry, the
        // message thread is given back before the GUI layer may shut down.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::SharedResourcePointer<juce::HostDrivenEventLoop> hostDrivenLoop;
        return forward (effect, opcode, index, value, ptr, opt);
    }
}

extern "C" __attribute__ ((visibility ("default"))) Vst2::AEffect* VSTPluginMain (Vst2::audioMasterCallback audioMaster)
{
    auto* effect = prismoraFrameworkVSTPluginMain (audioMaster);

    if (effect != nullptr)
    {
        frameworkDispatcher.store (effect->dispatcher);
        effect->dispatcher = dispatcher;
    }

    return effect;
}

#endif
