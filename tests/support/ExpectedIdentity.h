#pragma once

// What the tests expect the plug-in to publish about itself. Written out here
// instead of taken from the build's own settings, so that a wrong setting
// fails a test rather than moving the expectation along with it.
// Plain C++ with no framework: the Windows tests use it too.

#include <cstdint>

#define PRISMORA_EXPECTED_VERSION "1.0.6"

namespace prismora::test::expected
{
    inline constexpr char name[] = "Prismora";
    inline constexpr char company[] = "VELKOR-AUDIO";

    inline constexpr char version[] = PRISMORA_EXPECTED_VERSION;
    inline constexpr int versionMajor = 1;
    inline constexpr int versionMinor = 0;
    inline constexpr int versionRelease = 6;

    // The version as VST2, VST3 and AAX carry it: major << 16 | minor << 8 | release.
    inline constexpr std::int32_t versionCode = 0x10006;
    static_assert (versionCode == (versionMajor << 16 | versionMinor << 8 | versionRelease));

    // The update check's path and query on the maker's server.
    inline constexpr char updatePath[] = "/prismora_update.php?v=" PRISMORA_EXPECTED_VERSION;

    // Four-character codes: as text, and as the number hosts read
    // (first character in the highest byte).
    inline constexpr char manufacturerCodeText[] = "Manu";
    inline constexpr char pluginCodeText[] = "Gqkp";

    constexpr std::int32_t fourCharCode (const char (&text)[5])
    {
        return (std::int32_t) ((std::uint32_t) (unsigned char) text[0] << 24 | (std::uint32_t) (unsigned char) text[1] << 16
                             | (std::uint32_t) (unsigned char) text[2] << 8 | (std::uint32_t) (unsigned char) text[3]);
    }

    inline constexpr std::int32_t manufacturerCode = fourCharCode (manufacturerCodeText);
    inline constexpr std::int32_t pluginCode = fourCharCode (pluginCodeText);
}

#undef PRISMORA_EXPECTED_VERSION
