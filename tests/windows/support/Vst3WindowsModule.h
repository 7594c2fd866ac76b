#pragma once

// The Windows VST3 module as a Windows host loads it: LoadLibrary and
// GetPluginFactory, then FreeLibrary when done.

#include "Vst3Host.h"
#include "TestHookLookup.h"
#include "UpdateAddresses.h"

namespace prismora::winvst3
{
    // The classes' ids in Windows GUID byte order.
    inline const Steinberg::TUID componentId  { 0x47, 0x54, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    inline const Steinberg::TUID controllerId { 0x47, 0x45, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };

    // The module with its factory; the update check kept on this machine.
    class Module
    {
    public:
        Module()
        {
            module = LoadLibraryW (prismora::wintest::windowsPath (PRISMORA_VST3_MODULE).c_str());

            if (module == nullptr)
                return;

            if (auto setAddress = prismora::test::findTestHook<prismora::test::SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress"))
                setAddress (prismora::test::refusedUpdateAddress().c_str());

            if (auto getFactory = prismora::test::findExport<GetFactoryProc> (module, "GetPluginFactory"))
                factory = getFactory();
        }

        ~Module()
        {
            if (factory != nullptr)
                factory->release();

            if (module != nullptr)
                FreeLibrary (module);
        }

        Module (const Module&) = delete;
        Module& operator= (const Module&) = delete;

        HMODULE module = nullptr;
        Steinberg::IPluginFactory* factory = nullptr;
    };
}
