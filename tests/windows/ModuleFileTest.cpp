// What Windows itself reads from each built module: the version record
// (through GetFileVersionInfo / VerQueryValue), the export directory and the
// DLLs it imports.

#include "ExpectedIdentity.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using prismora::wintest::windowsPath;
namespace expected = prismora::test::expected;

namespace
{
    struct ModuleCase
    {
        const char* label;
        const char* path;
        std::set<std::string> exports;
        const char* exportName = "Prismora.dll";   // the module's name in its export table
    };

    const ModuleCase modules[] {
        { "VST3", PRISMORA_VST3_MODULE, { "GetPluginFactory", "InitDll", "ExitDll" } },
       #ifdef PRISMORA_VST2_MODULE
        { "VST2", PRISMORA_VST2_MODULE, { "VSTPluginMain" } },
       #endif
       #ifdef PRISMORA_AAX_MODULE
        { "AAX", PRISMORA_AAX_MODULE, { "ACFStartup", "ACFShutdown", "ACFRegisterPlugin", "ACFRegisterComponent",
                                        "ACFGetClassFactory", "ACFCanUnloadNow", "ACFGetSDKVersion" },
          "Prismora.aaxdll" },
       #endif
    };

    // Lets googletest print a case as its label in failure messages instead of dumping the
    // struct's raw bytes.
    void PrintTo (const ModuleCase& c, std::ostream* os) { *os << c.label; }

    class BuiltModule : public ::testing::TestWithParam<ModuleCase> {};

    // Copies each byte into one wchar_t, so the result is right only for plain ASCII text, which
    // the identity strings and import names are taken to be.
    std::wstring widened (const char* ascii) { return std::wstring (ascii, ascii + std::strlen (ascii)); }

    // Returns the placeholder rather than failing, so a missing key shows up as a readable
    // mismatch in the caller's EXPECT_EQ; the returned text is copied out of the record, which
    // must stay alive during the call.
    std::wstring queryString (const std::vector<char>& record, const wchar_t* key)
    {
        void* value = nullptr;
        UINT length = 0;

        if (! VerQueryValueW (record.data(), key, &value, &length) || value == nullptr)
            return L"<missing>";

        return std::wstring (static_cast<const wchar_t*> (value));
    }
}

TEST_P (BuiltModule, VersionRecordHoldsTheIdentity)
{
    const auto path = windowsPath (GetParam().path);
    DWORD handle = 0;
    // The handle output is not used; a size of zero means the module carries no version record,
    // and the error code explains why.
    const auto size = GetFileVersionInfoSizeW (path.c_str(), &handle);
    ASSERT_GT (size, 0u) << "no version record: " << GetLastError();

    std::vector<char> record (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root key "\\" yields the fixed-size block, and the length check below makes sure the
    // whole struct can be read.
    ASSERT_TRUE (VerQueryValueW (record.data(), L"\\", reinterpret_cast<void**> (&fixed), &length));
    ASSERT_EQ (length, sizeof (VS_FIXEDFILEINFO));
    EXPECT_EQ (fixed->dwSignature, 0xFEEF04BDu);
    // major.minor, then release.build
    EXPECT_EQ (fixed->dwFileVersionMS, (DWORD) (expected::versionMajor << 16 | expected::versionMinor));
    // The release sits in the high word of the low half and the build stays zero; for a version
    // 1.2.3 the two halves would be 0x00010002 and 0x00030000.
    EXPECT_EQ (fixed->dwFileVersionLS, (DWORD) (expected::versionRelease << 16));
    // Every other field of the fixed block is expected to be left at zero.
    EXPECT_EQ (fixed->dwProductVersionMS, 0u);
    EXPECT_EQ (fixed->dwProductVersionLS, 0u);
    EXPECT_EQ (fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ (fixed->dwFileFlags, 0u);
    EXPECT_EQ (fixed->dwFileOS, 0u);
    EXPECT_EQ (fixed->dwFileType, 0u);
    EXPECT_EQ (fixed->dwFileSubtype, 0u);
    EXPECT_EQ (fixed->dwFileDateMS, 0u);
    EXPECT_EQ (fixed->dwFileDateLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE (VerQueryValueW (record.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translation), &length));
    // The length is in bytes, so two WORDs mean exactly one language and code-page pair.
    ASSERT_EQ (length, 2 * sizeof (WORD));   // one language, one code page
    EXPECT_EQ (translation[0], 0x0409);
    EXPECT_EQ (translation[1], 1252);

    const struct { const wchar_t* key; std::wstring value; } strings[] {
        { L"CompanyName",     widened (expected::company) },
        { L"FileDescription", widened (expected::name) },
        { L"FileVersion",     widened (expected::version) },
        { L"ProductName",     widened (expected::name) },
        { L"ProductVersion",  widened (expected::version) },
    };

    // The key index is streamed because a failure otherwise shows only the two values, not which
    // key produced them.
    for (const auto& s : strings)
        EXPECT_EQ (queryString (record, (std::wstring (L"\\StringFileInfo\\040904E4\\") + s.key).c_str()), s.value)
            << "key index " << (&s - strings);
}

TEST_P (BuiltModule, ExportDirectoryNamesTheModuleAndItsEntryPoints)
{
    // Mapped as an image but not run: only its headers are read.
    const auto module = LoadLibraryExW (windowsPath (GetParam().path).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE (module, nullptr) << GetLastError();

    const auto* base = reinterpret_cast<const BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    // The headers are read in their 64-bit layout, so the machine check on the next lines confirms
    // that this layout applies.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + dos->e_lfanew);
    ASSERT_EQ (nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ (nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_NE (nt->FileHeader.Characteristics & IMAGE_FILE_DLL, 0);

    const auto& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE (entry.VirtualAddress, 0u);
    // Relative addresses can be added straight to the base because the loader mapped the file as
    // an image, with its sections at their virtual addresses.
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + entry.VirtualAddress);

    // The directory's Name field is the relative address of the module's own name, which differs
    // for the AAX build.
    EXPECT_STREQ (reinterpret_cast<const char*> (base + directory->Name), GetParam().exportName);

    // The test build adds its controls, all named prismoraTest...; the
    // product build has none.
    std::set<std::string> names, testControls;
    const auto* nameRvas = reinterpret_cast<const DWORD*> (base + directory->AddressOfNames);

    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
    {
        // An rfind starting at position 0 is a prefix test, so each name goes into exactly one of
        // the two sets.
        const std::string name (reinterpret_cast<const char*> (base + nameRvas[i]));
        (name.rfind ("prismoraTest", 0) == 0 ? testControls : names).insert (name);
    }

    // Set equality means any extra or missing entry point fails, not just a missing one.
    EXPECT_EQ (names, GetParam().exports);

    if (! PRISMORA_TEST_HOOKS)
    {
        EXPECT_TRUE (testControls.empty());
    }
    // Equal counts mean every exported function has a name, so none can be reached only by
    // ordinal.
    EXPECT_EQ (directory->NumberOfFunctions, directory->NumberOfNames);   // nothing by ordinal alone

    FreeLibrary (module);
}

TEST_P (BuiltModule, ImportsOnlyWindowsOwnLibraries)
{
    // A host machine has Windows' own DLLs and nothing of the build's
    // toolchain (libstdc++, libgcc, winpthread): each import must be found
    // in the system folder.
    const auto module = LoadLibraryExW (windowsPath (GetParam().path).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE (module, nullptr) << GetLastError();

    const auto* base = reinterpret_cast<const BYTE*> (module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + reinterpret_cast<const IMAGE_DOS_HEADER*> (base)->e_lfanew);
    std::vector<std::string> imported;

    const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The descriptor array ends at the first entry whose Name is zero; a module with no import
    // directory adds nothing here.
    if (imports.VirtualAddress != 0)
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress); d->Name != 0; ++d)
            imported.emplace_back (reinterpret_cast<const char*> (base + d->Name));

    const auto& delayed = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    // Delay-loaded DLLs are gathered too, since the host machine would still have to find them
    // once they are first called.
    if (delayed.VirtualAddress != 0)
        for (auto* d = reinterpret_cast<const IMAGE_DELAYLOAD_DESCRIPTOR*> (base + delayed.VirtualAddress); d->DllNameRVA != 0; ++d)
            imported.emplace_back (reinterpret_cast<const char*> (base + d->DllNameRVA));

    // The names were already copied into strings, so the mapping can be released before they are
    // checked.
    FreeLibrary (module);

    // A module with no imports at all would make the folder check below pass without testing
    // anything.
    EXPECT_FALSE (imported.empty());

    wchar_t systemFolder[MAX_PATH] {};
    ASSERT_GT (GetSystemDirectoryW (systemFolder, MAX_PATH), 0u);

    for (const auto& name : imported)
    {
        const auto path = std::wstring (systemFolder) + L"\\" + std::wstring (name.begin(), name.end());
        // Only the file's presence in the system folder is checked, not its version or contents.
        EXPECT_NE (GetFileAttributesW (path.c_str()), INVALID_FILE_ATTRIBUTES) << name << " is not one of Windows' own";
    }
}

// The generator names each case after its label, for example
// Windows/BuiltModule.VersionRecordHoldsTheIdentity/VST3, so labels must be valid googletest
// identifiers.
INSTANTIATE_TEST_SUITE_P (Windows, BuiltModule, ::testing::ValuesIn (modules),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });
