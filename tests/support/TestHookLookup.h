#pragma once

// Finds the test build's controls (processor/TestHooks.h) inside a loaded
// plug-in module by their C names, on Linux and on Windows alike.

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace prismora::test
{
   #if defined (_WIN32)
    using ModuleHandle = HMODULE;
   #else
    using ModuleHandle = void*;
   #endif

    // The hooks' types, as processor/TestHooks.h declares them.
    using SetUpdateAddressHook = void (*) (const char*);
    using FailThreadStartsHook = void (*) (int);
    using CountHook = int (*)();
    using SetDisplayLanguageHook = void (*) (const char*);

    // A module's export by name, or null when it has none.
    template <typename Fn>
    Fn findExport (ModuleHandle module, const char* name)
    {
       #if defined (_WIN32)
        // Through void (*)(), the type every function pointer may be cast to and from.
        return reinterpret_cast<Fn> (reinterpret_cast<void (*)()> (::GetProcAddress (module, name)));
       #else
        return reinterpret_cast<Fn> (::dlsym (module, name));
       #endif
    }

    // Null when the module has no such control (a product build has none).
    template <typename Fn>
    Fn findTestHook (ModuleHandle module, const char* name)
    {
        return findExport<Fn> (module, name);
    }
}
