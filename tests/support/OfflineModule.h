#pragma once

// For host tests: opens the test build of a plug-in module before the host
// does (the host then gets this same loaded module) and points its update
// checks at a closed port on 127.0.0.1, so loading it never asks the network.

#include "TestHookLookup.h"
#include "UpdateAddresses.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>

#include <string>

namespace prismora::test
{
    // The handle to dlclose, or null with `error` set.
    inline void* openModuleOffline (const juce::File& bundle, std::string& error)
    {
        const auto modules = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

        if (modules.size() != 1)
        {
            error = "expected one module in " + bundle.getFullPathName().toStdString();
            return nullptr;
        }

        void* module = dlopen (modules[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
        {
            error = dlerror();
            return nullptr;
        }

        if (auto setAddress = findTestHook<SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress"))
        {
            setAddress (refusedUpdateAddress().c_str());
            return module;
        }

        dlclose (module);
        error = "the module is not a test build";
        return nullptr;
    }
}
