#pragma once

// A built plug-in module opened as a Linux host opens it, left open for the
// whole run; a test build's update check kept on this machine.

#include "TestHookLookup.h"
#include "UpdateAddresses.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace prismora::bench
{
    inline void* openModule (const char* path)
    {
        void* module = dlopen (path, RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
        {
            std::fprintf (stderr, "%s\n", dlerror());
            std::abort();
        }

        using namespace prismora::test;

        if (auto setAddress = findTestHook<SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress"))
            setAddress (refusedUpdateAddress().c_str());

        return module;
    }
}
