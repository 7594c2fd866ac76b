/*
 * Loads the built plug-in once per process and drives its instances the way a host does. Module
 * opens the shared library, finds the entry point and the test hooks, and points update checks at
 * a refused address before any instance exists. RecordingHost is the single callback that every
 * instance reaches: it logs each call with its thread under a mutex and answers only the version
 * and process-level queries. Effect owns one instance made through Module and closes it when
 * destroyed. stateBlob, impulseRows, processImpulse and expectedResponse build the inputs tests
 * send and the outputs they compare against.
 */
#pragma once

// A minimal VST2 host for tests: loads the built Prismora.so with dlopen,
// calls VSTPluginMain with a callback that records every call it receives,
// and drives the returned record through its callbacks.
//
// Opcode numbers are written out here rather than taken from the plug-in's
// interface headers, so a wrong number there cannot hide itself.

namespace Vst2
{
// Including the SDK headers inside namespace Vst2 puts their types under Vst2::, which is how the
// rest of this file names them.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include "LocalHttpServer.h"
#include "TestHookLookup.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace prismora::vst2test
{
    // Plug-in opcodes.
    enum Op : std::int32_t
    {
        effOpen = 0, effClose = 1, effSetProgram = 2, effGetProgram = 3, effSetProgramName = 4,
        effGetProgramName = 5, effGetParamLabel = 6, effGetParamDisplay = 7, effGetParamName = 8,
        effSetSampleRate = 10, effSetBlockSize = 11, effMainsChanged = 12, effEditGetRect = 13,
        effEditOpen = 14, effEditClose = 15, effEditIdle = 19, effIdentify = 22, effGetChunk = 23,
        effSetChunk = 24, effProcessEvents = 25, effCanBeAutomated = 26, effString2Parameter = 27,
        effGetProgramNameIndexed = 29, effGetInputProperties = 33, effGetOutputProperties = 34,
        effGetPlugCategory = 35, effSetSpeakerArrangement = 42, effSetBypass = 44, effGetEffectName = 45,
        effGetVendorString = 47, effGetProductString = 48, effGetVendorVersion = 49, effVendorSpecific = 50,
        effCanDo = 51, effGetTailSize = 52, effKeysRequired = 57, effGetVstVersion = 58,
        effGetCurrentMidiProgram = 63, effGetMidiKeyName = 66, effGetSpeakerArrangement = 69,
        effSetTotalSampleToProcess = 73, effSetProcessPrecision = 77, effGetNumMidiInputChannels = 78,
        effGetNumMidiOutputChannels = 79
    };

    // Host callback opcodes.
    enum HostOp : std::int32_t
    {
        audioMasterAutomate = 0, audioMasterVersion = 1, audioMasterGetTime = 7,
        audioMasterGetCurrentProcessLevel = 23, audioMasterCanDo = 37,
        audioMasterBeginEdit = 43, audioMasterEndEdit = 44
    };

    // Packs four characters with the first in the top byte, so "abcd" gives 0x61626364; the fifth
    // char, the terminator, is ignored.
    constexpr std::int32_t fourCC (const char (&c)[5])
    {
        return (std::int32_t) (((std::uint32_t) (unsigned char) c[0] << 24) | ((std::uint32_t) (unsigned char) c[1] << 16)
                               | ((std::uint32_t) (unsigned char) c[2] << 8) | (std::uint32_t) (unsigned char) c[3]);
    }

    // One logged callback. ptr is kept as an address only, not what it pointed to, so reading
    // through it after the call returns is not valid.
    struct HostCall
    {
        const void* effect;
        std::int32_t opcode;
        std::int32_t index;
        std::intptr_t value;
        const void* ptr;
        float opt;
        std::thread::id thread;
    };

    // The host side: one per process, since the callback carries no context.
    class RecordingHost
    {
    public:
        // Function-local static: built on first use, and that first construction is thread-safe.
        static RecordingHost& get()
        {
            static RecordingHost host;
            return host;
        }

        // The lock is held while logging and answering, so calls from the plug-in's threads are
        // logged one at a time. Any opcode other than the two handled returns 0.
        static Vst2::VstIntPtr callback (Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                         Vst2::VstIntPtr value, void* ptr, float opt)
        {
            auto& host = get();
            std::lock_guard<std::mutex> lock (host.mutex);
            host.log.push_back ({ effect, opcode, index, value, ptr, opt, std::this_thread::get_id() });

            switch (opcode)
            {
                case audioMasterVersion:                return host.versionAnswer;
                case audioMasterGetCurrentProcessLevel: return host.processLevel;
                default:                                return 0;
            }
        }

        // Any negative opcode returns the whole log. The result is a copy made under the lock, so
        // a test can read it while the plug-in keeps calling back.
        std::vector<HostCall> calls (std::int32_t opcode = -1) const
        {
            std::lock_guard<std::mutex> lock (mutex);
            std::vector<HostCall> result;

            for (const auto& c : log)
                if (opcode < 0 || c.opcode == opcode)
                    result.push_back (c);

            return result;
        }

        void clear()
        {
            std::lock_guard<std::mutex> lock (mutex);
            log.clear();
        }

        // Returned for audioMasterVersion and for audioMasterGetCurrentProcessLevel; tests may
        // change them before making an instance.
        Vst2::VstIntPtr versionAnswer = 2400;
        Vst2::VstIntPtr processLevel = 0;   // unknown: not offline

    private:
        mutable std::mutex mutex;
        std::vector<HostCall> log;
    };

    // The built plug-in, loaded once per test process.
    class Module
    {
    public:
        static Module& get()
        {
            static Module module;
            return module;
        }

        using Main = Vst2::AEffect* (*) (Vst2::audioMasterCallback);

        // Each call makes a new instance through the entry point, with RecordingHost::callback as
        // its host.
        Vst2::AEffect* create() const   { return main (&RecordingHost::callback); }

        template <typename Fn>
        Fn hook (const char* name) const { return test::findTestHook<Fn> (handle, name); }

        // Each call looks the hook up again by name in the loaded library and calls it.
        int constructed() const { return hook<test::CountHook> ("prismoraTestProcessorsConstructed")(); }
        int destroyed() const   { return hook<test::CountHook> ("prismoraTestProcessorsDestroyed")(); }
        void failThreadStarts (int n) const { hook<test::FailThreadStartsHook> ("prismoraTestFailThreadStarts") (n); }

        void* handle = nullptr;
        Main main = nullptr;

    private:
        Module()
        {
            // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than
            // midway through a test. RTLD_LOCAL keeps the plug-in's symbols out of the global
            // namespace.
            handle = dlopen (PRISMORA_VST2_PATH, RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
            {
                // dlerror's text is reported, then the process stops, since no test can run
                // without the module.
                ADD_FAILURE() << dlerror();
                std::abort();
            }

            main = reinterpret_cast<Main> (dlsym (handle, "VSTPluginMain"));

            // The test build: keep every update check on this machine.
            auto setAddress = hook<test::SetUpdateAddressHook> ("prismoraTestSetUpdateAddress");

            // Both the entry point and the update hook must be present; a library without the hook
            // is not the test build.
            if (main == nullptr || setAddress == nullptr)
            {
                ADD_FAILURE() << "not a test build of the VST2 plug-in";
                std::abort();
            }

            // Runs inside the constructor, so it happens before create() can ever be reached
            // through get().
            setAddress (test::refusedUpdateAddress().c_str());
        }
    };

    // One plug-in instance, closed when it goes.
    class Effect
    {
    public:
        Effect() : effect (Module::get().create()) {}

        ~Effect() { close(); }

        // Can be called more than once: effect is set to null after effClose, so an explicit close
        // followed by the destructor sends effClose only once.
        void close()
        {
            if (effect != nullptr)
                effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);

            effect = nullptr;
        }

        std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                                void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        void setParameter (std::int32_t index, float value)   { effect->setParameter (effect, index, value); }
        float getParameter (std::int32_t index)               { return effect->getParameter (effect, index); }

        // The buffer starts zeroed, so an opcode that writes nothing gives an empty string. The
        // result ends at the first zero byte.
        std::string text (std::int32_t opcode, std::int32_t index = 0)
        {
            char buffer[256] = {};
            dispatch (opcode, index, 0, buffer);
            return buffer;
        }

        Vst2::AEffect* effect = nullptr;

        Effect (const Effect&) = delete;
        Effect& operator= (const Effect&) = delete;
    };

    // A state blob as the processor writes it: magic, text length, text, one zero byte.
    inline std::vector<unsigned char> stateBlob (const std::string& element)
    {
        // The blob is the magic bytes, then the text length in four bytes, then the text, then one
        // zero byte.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + element;
        std::vector<unsigned char> blob { 0x56, 0x43, 0x32, 0x21 };
        const auto length = (std::uint32_t) text.size();

        // Little-endian length, low byte first: a 300-byte text gives 0x2C, 0x01, 0x00, 0x00. The
        // trailing zero byte is not counted.
        for (int shift = 0; shift < 32; shift += 8)
            blob.push_back ((unsigned char) (length >> shift));

        blob.insert (blob.end(), text.begin(), text.end());
        blob.push_back (0);
        return blob;
    }

    inline const std::string defaultStateElement =
        "<MYPLUGINSETTINGS kvEnable=\"1\" kvParam1=\"0.0\" kvParam2=\"0.0\" kvParam3=\"0.0\"/>";

    // Unit impulse responses of the enhancer for a zero history, first samples; the rest is 0.
    struct ImpulseRow
    {
        // The low, mid and high gains, and the leading samples of the response to a unit impulse.
        // With all three gains at 0 the response is {1.0}, a plain pass-through.
        float low, mid, high;
        std::vector<double> response;
    };

    inline const std::vector<ImpulseRow>& impulseRows()
    {
        static const std::vector<ImpulseRow> rows {
            { 1.0f, 1.0f, 1.0f, { 4.5, -1.5, -1.5, -0.5 } },
            { 0.0f, 0.0f, 1.0f, { 3.0, -2.0 } },
            { 0.0f, 1.0f, 0.0f, { 2.0, 0.0, -1.0 } },
            { 1.0f, 0.0f, 0.0f, { 1.5, 0.5, -0.5, -0.5 } },
            { 0.0f, 0.0f, 0.0f, { 1.0 } },
        };
        return rows;
    }

    // Runs one stereo block holding a unit impulse through the instance and
    // returns both output channels. Input and output are separate buffers.
    template <typename Sample>
    std::vector<std::vector<Sample>> processImpulse (Effect& fx, int numSamples = 16)
    {
        std::vector<std::vector<Sample>> in (2, std::vector<Sample> ((size_t) numSamples, Sample (0)));
        // Outputs start at 99, so any sample the plug-in does not write shows up as 99 rather than
        // as a plausible 0.
        std::vector<std::vector<Sample>> out (2, std::vector<Sample> ((size_t) numSamples, Sample (99)));
        // One unit impulse at sample 0 on both channels, with silence after it.
        in[0][0] = in[1][0] = Sample (1);

        Sample* inputs[] { in[0].data(), in[1].data() };
        Sample* outputs[] { out[0].data(), out[1].data() };

        // Doubles go through the 64-bit processing callback and floats through the 32-bit one.
        if constexpr (std::is_same_v<Sample, double>)
            fx.effect->processDoubleReplacing (fx.effect, inputs, outputs, numSamples);
        else
            fx.effect->processReplacing (fx.effect, inputs, outputs, numSamples);

        return out;
    }

    template <typename Sample>
    std::vector<Sample> expectedResponse (const std::vector<double>& head, int numSamples = 16)
    {
        // Pads the head with zeros up to numSamples: head {3.0, -2.0} over 16 samples gives 3, -2
        // and then fourteen zeros.
        std::vector<Sample> result ((size_t) numSamples, Sample (0));

        for (size_t i = 0; i < head.size(); ++i)
            result[i] = Sample (head[i]);

        return result;
    }
}
