#pragma once

// The names hosts and saved sessions know the controls by. Never rename:
// automation and stored sessions refer to them.
namespace prismora::names
{
    // Parameter IDs, in the order the processor creates them.
    inline constexpr const char* enableId = "kvEnable";
    inline constexpr const char* phase1Id = "kvPhase1";
    inline constexpr const char* phase2Id = "kvPhase2";
    inline constexpr const char* phase3Id = "kvPhase3";

    // The saved state's element and attributes.
    inline constexpr const char* stateTag       = "MYPLUGINSETTINGS";
    inline constexpr const char* enableAttribute = "kvEnable";
    inline constexpr const char* gain1Attribute  = "kvParam1";
    inline constexpr const char* gain2Attribute  = "kvParam2";
    inline constexpr const char* gain3Attribute  = "kvParam3";
}
