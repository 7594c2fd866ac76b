/*
 * Gives a test the host-side objects that a plugin module calls back into. These are a base that
 * keeps no reference counts, an in-memory stream for state, a read-only list with one change per
 * parameter for a process call, and a host application that creates nothing. Two helpers turn a
 * build-time path into a drive-letter path and a plugin's UTF-16 text into a narrow string.
 */
#pragma once

// The host side of the VST3 interfaces for tests that load the Windows
// module the way a Windows host does: LoadLibrary, GetPluginFactory and the
// SDK's raw interfaces, with no framework in between.

#include <windows.h>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace prismora::wintest
{
    using namespace Steinberg;

    // Host objects live on the test's stack: reference counts are not kept.
    template <typename Interface>
    class StackObject : public Interface
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            // Only FUnknown and the one wrapped interface are answered; any other query gets null
            // and kNoInterface.
            if (FUnknownPrivate::iidEqual (queried, FUnknown::iid) || FUnknownPrivate::iidEqual (queried, Interface::iid))
            {
                *obj = static_cast<Interface*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // The counts are constant and release never deletes, so each object must outlive every
        // pointer the plugin keeps to it.
        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    class MemoryStream : public StackObject<IBStream>
    {
    public:
        MemoryStream() = default;
        explicit MemoryStream (std::vector<char> bytes) : data (std::move (bytes)) {}

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // Clamps to the bytes left, and to zero when a seek has put the position past the end:
            // with 10 bytes at position 8, asking for 5 copies 2 and still returns kResultOk.
            const auto n = std::max<int64> (0, std::min<int64> (numBytes, (int64) data.size() - position));
            std::memcpy (buffer, data.data() + position, (size_t) n);
            position += n;

            if (numBytesRead != nullptr)
                *numBytesRead = (int32) n;

            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            // Writing past the end grows the vector, and a gap left by a seek is filled with zero
            // bytes: at size 4 and position 6, writing three bytes gives size 9 with bytes 4 and 5
            // zero.
            if (position + numBytes > (int64) data.size())
                data.resize ((size_t) (position + numBytes));

            std::memcpy (data.data() + position, buffer, (size_t) numBytes);
            position += numBytes;

            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;

            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // Any mode other than set or current counts from the end. A target before the start is
            // refused and leaves the position unchanged, but a target past the end is allowed.
            const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();

            if (base + pos < 0)
                return kInvalidArgument;

            position = base + pos;

            if (result != nullptr)
                *result = position;

            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos != nullptr)
                *pos = position;

            return kResultOk;
        }

        std::vector<char> data;
        int64 position = 0;
    };

    // One value per parameter, at the start of the block.
    class ParameterChanges : public StackObject<Vst::IParameterChanges>
    {
    public:
        void set (Vst::ParamID id, double value) { queues.push_back (Queue { id, value }); }

        int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            // The pointer goes into the vector, so a later set() may move the queue it points at.
            return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
        }

        // Output changes that the plugin tries to add are refused with null.
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    private:
        struct Queue : public StackObject<Vst::IParamValueQueue>
        {
            Queue (Vst::ParamID i, double v) : id (i), value (v) {}

            Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            // Each queue holds one point at sample offset 0, and any other index is refused.
            int32 PLUGIN_API getPointCount() override         { return 1; }

            tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
            {
                if (index != 0)
                    return kInvalidArgument;

                offset = 0;
                v = value;
                return kResultOk;
            }

            tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

            Vst::ParamID id;
            double value;
        };

        std::vector<Queue> queues;
    };

    class HostApplication : public StackObject<Vst::IHostApplication>
    {
    public:
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const char16_t text[] = u"Prismora Windows test host";
            // Copies the text with its terminating zero, well within the 128 units of String128.
            std::memcpy (name, text, sizeof (text));
            return kResultOk;
        }

        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            // Every request to create an object gets null and kResultFalse.
            return kResultFalse;
        }
    };

    // The module file: a path the test build compiles in, made a Windows path.
    inline std::wstring windowsPath (const char* unixPath)
    {
        // Adds a Z: prefix and turns each slash into a backslash, so /tmp/a.vst3 becomes
        // Z:\tmp\a.vst3. Each byte is widened on its own, so only ASCII paths come through intact.
        std::wstring path = L"Z:";

        for (const char* p = unixPath; *p != 0; ++p)
            path += *p == '/' ? L'\\' : (wchar_t) (unsigned char) *p;

        return path;
    }

    inline std::string utf8 (const char16* text)
    {
        std::string out;

        // Only ASCII survives: every code unit from 0x80 up, including each half of a surrogate
        // pair, becomes a question mark.
        for (; *text != 0; ++text)
            out += *text < 0x80 ? (char) *text : '?';

        return out;
    }
}
