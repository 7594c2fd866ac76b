#pragma once

// A built plug-in module loaded the way a host on this platform loads it
// (dlopen / dlsym, or LoadLibrary / GetProcAddress on Windows), so that the
// same test sources drive the module on both.

#include <string>

#if defined (_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace prismora::test
{
    class LoadedModule
    {
    public:
        // The path as the build names it; on Windows a path of the build
        // machine is reached through Wine's drive Z:.
        explicit LoadedModule (const char* path)
        {
           #if defined (_WIN32)
            std::wstring windowsPath;

            if (path[0] == '/')
                windowsPath = L"Z:";

            for (const char* p = path; *p != 0; ++p)
                windowsPath += *p == '/' ? L'\\' : (wchar_t) (unsigned char) *p;

            handle = ::LoadLibraryW (windowsPath.c_str());

            if (handle == nullptr)
                error = "LoadLibrary failed with error " + std::to_string (::GetLastError());
           #else
            handle = ::dlopen (path, RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
                if (const char* text = ::dlerror())
                    error = text;
           #endif
        }

        // Left loaded: a module keeps process-wide state until the process exits.
        ~LoadedModule() = default;

        bool isLoaded() const noexcept { return handle != nullptr; }

        // Why loading failed (empty when it did not).
        const std::string& loadError() const noexcept { return error; }

        template <typename Fn>
        Fn symbol (const char* name) const
        {
            if (handle == nullptr)
                return nullptr;

           #if defined (_WIN32)
            return reinterpret_cast<Fn> (reinterpret_cast<void*> (::GetProcAddress (handle, name)));
           #else
            return reinterpret_cast<Fn> (::dlsym (handle, name));
           #endif
        }

    private:
       #if defined (_WIN32)
        HMODULE handle = nullptr;
       #else
        void* handle = nullptr;
       #endif
        std::string error;

        LoadedModule (const LoadedModule&) = delete;
        LoadedModule& operator= (const LoadedModule&) = delete;
    };
}
