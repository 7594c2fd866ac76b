#pragma once

// The built VST3 module as a Linux host loads it: dlopen, ModuleEntry and
// the factory, then ModuleExit and dlclose when done.

#include "TestHookLookup.h"
#include "UpdateAddresses.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace prismora::vst3linux
{
    // The classes' ids as stored on Linux (reading order).
    inline const Steinberg::TUID componentId  { 0x56, 0x53, 0x54, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    inline const Steinberg::TUID controllerId { 0x56, 0x53, 0x45, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };

   #if defined (CMAKE_BUILD_TYPE_NAME)
    // In the bundle the build makes, for host tests that CTest runs with
    // PRISMORA_BUILD_DIR set.
    inline std::string modulePath()
    {
        const char* buildDir = std::getenv ("PRISMORA_BUILD_DIR");
        return std::string (buildDir != nullptr ? buildDir : ".") + "/Prismora_artefacts/" CMAKE_BUILD_TYPE_NAME
               "/VST3/Prismora.vst3/Contents/x86_64-linux/Prismora.so";
    }
   #endif

    // The module, entered, with its factory; the update check kept on this machine.
    class Module
    {
    public:
        explicit Module (const std::string& path)
        {
            handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
            {
                error = dlerror();
                return;
            }

            auto setAddress = prismora::test::findTestHook<prismora::test::SetUpdateAddressHook> (handle, "prismoraTestSetUpdateAddress");
            auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
            exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
            auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory"));

            if (setAddress == nullptr || entry == nullptr || exit == nullptr || getFactory == nullptr)
            {
                error = "the module lacks an entry point or is not a test build";
                return;
            }

            setAddress (prismora::test::refusedUpdateAddress().c_str());

            if (entry (handle))
                factory = getFactory();
        }

        ~Module()
        {
            if (factory != nullptr)
                factory->release();

            if (exit != nullptr)
                exit();

            if (handle != nullptr)
                dlclose (handle);
        }

        Module (const Module&) = delete;
        Module& operator= (const Module&) = delete;

        void* handle = nullptr;
        bool (*exit)() = nullptr;
        Steinberg::IPluginFactory* factory = nullptr;
        std::string error;
    };
}
