// Every dispatcher answer of the built Prismora.so that a VST2 host can see:
// identity, texts and their limits, capabilities, vendor-specific queries,
// state chunks, channels, precision and audio.

#include "ExpectedIdentity.h"
#include "Vst2TestHost.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>

using namespace prismora::vst2test;
namespace expected = prismora::test::expected;

namespace
{
    // A host buffer pre-filled with a marker, to see exactly what was written.
    struct Buffer
    {
        // Every byte starts as the 0xAA marker, so any byte the plug-in writes stands out. A
        // request that writes nothing leaves all 2048 bytes at the marker, which untouched() then
        // reports.
        Buffer() { bytes.fill (0xAA); }

        // The char pointer handed to dispatch as its ptr argument. It points at the same storage
        // that text() and the untouched checks read back.
        char* data() { return reinterpret_cast<char*> (bytes.data()); }

        // The bytes written: the text up to and with its terminator, and
        // whether everything after it is untouched.
        std::string text() const { return std::string (reinterpret_cast<const char*> (bytes.data())); }

        // Scans from offset to the end for any byte that is not the marker. For the text "On",
        // offset is strlen + 1 = 3, so the two letters and the terminator are skipped and any
        // write past them fails. An offset at or beyond 2048 leaves nothing to scan and answers
        // true.
        bool untouchedFrom (size_t offset) const
        {
            for (size_t i = offset; i < bytes.size(); ++i)
                if (bytes[i] != 0xAA)
                    return false;

            return true;
        }

        // Used where a request must write nothing at all, not even an empty terminator.
        bool untouched() const { return untouchedFrom (0); }

        // The 2048 bytes reach well past every expected text and past the 16 bytes of a component
        // identifier. A write beyond the expected end therefore lands on marker bytes the checks
        // can see.
        std::array<unsigned char, 2048> bytes;
    };

    // Asks for the state through effGetChunk: the plug-in points data at a block and answers its
    // length. When size is given, it receives the raw answer even if no block came back, so a test
    // can check the length on its own.
    std::vector<unsigned char> chunk (Effect& fx, std::int32_t index, std::intptr_t* size = nullptr)
    {
        void* data = nullptr;
        // The block pointer comes back through ptr as a void**, which is why the address of data
        // is passed.
        const auto answer = fx.dispatch (effGetChunk, index, 0, &data);

        if (size != nullptr)
            *size = answer;

        // A null block, or a zero or negative answer, gives an empty vector. Callers can then
        // compare against an empty result without touching a null pointer.
        if (data == nullptr || answer <= 0)
            return {};

        const auto* bytes = static_cast<const unsigned char*> (data);
        // Copies the block into a vector the test owns. Later tests treat an earlier block as the
        // plug-in's to free once another is asked for, so reading it after the next effGetChunk is
        // not relied on.
        return { bytes, bytes + answer };
    }

    // The 16 bytes the VST2 build must write for the component identifier query.
    // Vst3IdentifierQueryWritesTheComponentId also checks that the built VST3 module publishes the
    // same bytes.
    const std::array<unsigned char, 16> vst3ComponentId {
        0x56, 0x53, 0x54, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00
    };

    // The component class identifier that the built VST3 module's factory publishes.
    std::array<unsigned char, 16> builtVst3ComponentId()
    {
        // Starts zero-filled, so each early return below hands back a defined value together with
        // its recorded failure.
        std::array<unsigned char, 16> cid {};
        // RTLD_NOW resolves every symbol at load time, so an incomplete module fails here with
        // dlerror text rather than during a later call. RTLD_LOCAL keeps its symbols from serving
        // other libraries.
        void* module = dlopen (PRISMORA_VST3_PATH, RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return cid;
        }

        using ModuleEntry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*)();

        // ModuleEntry is called only if the module exports it, and before the factory is fetched,
        // the order a host follows with such modules.
        if (auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry")))
            entry (module);

        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        // A missing GetPluginFactory export and a null factory both end in the same failure below.
        auto* factory = getFactory != nullptr ? getFactory() : nullptr;

        if (factory == nullptr)
        {
            ADD_FAILURE() << "no factory in the VST3 module";
            return cid;
        }

        // Walks every class the factory lists and copies the cid of each one in the "Audio Module
        // Class" category. If there are several such classes, the last one wins.
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info {};

            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                && std::string (info.category) == "Audio Module Class")
                std::memcpy (cid.data(), info.cid, 16);
        }

        // Drops the reference GetPluginFactory handed out; the dlopen handle itself is never
        // closed.
        factory->release();
        return cid;   // the module stays loaded, as hosts keep modules
    }
}

//==============================================================================
TEST (Vst2Dispatcher, AnswersWithoutText)
{
    Effect fx;

    // Each row holds the dispatch arguments and the exact answer. ptr is always null in this test,
    // so these opcodes must answer without reading or writing any host memory.
    struct Row { std::int32_t opcode, index; std::intptr_t value; float opt; std::intptr_t answer; const char* name; };

    // effCanBeAutomated answers 1 for indexes 0 and 3 and 0 for 4 and -1, so both ends of the
    // parameter range are checked. effSetTotalSampleToProcess must echo its value (12345 in, 12345
    // out), and effGetCurrentMidiProgram answers -1 rather than 0.
    const Row rows[] {
        { effOpen,                     0, 0,     0.0f, 0,           "effOpen" },
        { effSetProgram,               0, 0,     0.0f, 0,           "effSetProgram 0" },
        { effSetProgram,               0, 5,     0.0f, 0,           "effSetProgram 5" },
        { effGetProgram,               0, 0,     0.0f, 0,           "effGetProgram" },
        { effSetSampleRate,            0, 0,     48000.0f, 0,       "effSetSampleRate" },
        { effSetBlockSize,             0, 512,   0.0f, 0,           "effSetBlockSize" },
        { effIdentify,                 0, 0,     0.0f, 0x4E764566,  "effIdentify 'NvEf'" },
        { effProcessEvents,            0, 0,     0.0f, 0,           "effProcessEvents" },
        { effCanBeAutomated,           0, 0,     0.0f, 1,           "effCanBeAutomated 0" },
        { effCanBeAutomated,           3, 0,     0.0f, 1,           "effCanBeAutomated 3" },
        { effCanBeAutomated,           4, 0,     0.0f, 0,           "effCanBeAutomated 4" },
        { effCanBeAutomated,          -1, 0,     0.0f, 0,           "effCanBeAutomated -1" },
        { effGetPlugCategory,          0, 0,     0.0f, 1,           "effGetPlugCategory" },
        { effSetBypass,                0, 0,     0.0f, 1,           "effSetBypass 0" },
        { effGetVendorVersion,         0, 0,     0.0f, expected::versionCode, "effGetVendorVersion" },
        { effGetTailSize,              0, 0,     0.0f, 0,           "effGetTailSize" },
        { effKeysRequired,             0, 0,     0.0f, 0,           "effKeysRequired" },
        { effGetVstVersion,            0, 0,     0.0f, 2400,        "effGetVstVersion" },
        { effGetCurrentMidiProgram,    0, 0,     0.0f, -1,          "effGetCurrentMidiProgram" },
        { effSetTotalSampleToProcess,  0, 12345, 0.0f, 12345,       "effSetTotalSampleToProcess" },
        { effGetNumMidiInputChannels,  0, 0,     0.0f, 0,           "effGetNumMidiInputChannels" },
        { effGetNumMidiOutputChannels, 0, 0,     0.0f, 0,           "effGetNumMidiOutputChannels" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (fx.dispatch (r.opcode, r.index, r.value, nullptr, r.opt), r.answer) << r.name;
}

TEST (Vst2Dispatcher, TailIsZeroAtEverySampleRate)
{
    Effect fx;

    // The tail stays 0 from 22050 Hz up to 1e9 Hz, so no tail length may grow with the sample
    // rate, even at an extreme one.
    for (const float rate : { 22050.0f, 44100.0f, 96000.0f, 192000.0f, 1.0e9f })
    {
        fx.dispatch (effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_EQ (fx.dispatch (effGetTailSize), 0) << rate;
    }
}

TEST (Vst2Dispatcher, TextAnswersWriteTheTextAndItsTerminatorOnly)
{
    // Parameters 1 and 2 are set first so the display rows show formatted values: 0.5 reads "0.50"
    // and 0.123 is rounded to two decimals as "0.12". Parameter 3 keeps its default and reads
    // "0.00", while parameter 0 reads "On".
    Effect fx;
    fx.setParameter (1, 0.5f);
    fx.setParameter (2, 0.123f);

    // answer is the dispatch result: 1 for the three identity texts and for the indexed program
    // name, and 0 for the rest even though they write text too.
    struct Row { std::int32_t opcode, index; std::intptr_t answer; const char* text; const char* name; };

    const Row rows[] {
        { effGetProgramName,        0, 0, "",             "effGetProgramName" },
        { effGetParamLabel,         0, 0, "",             "effGetParamLabel 0" },
        { effGetParamLabel,         3, 0, "",             "effGetParamLabel 3" },
        { effGetParamDisplay,       0, 0, "On",           "effGetParamDisplay 0" },
        { effGetParamDisplay,       1, 0, "0.50",         "effGetParamDisplay 1" },
        { effGetParamDisplay,       2, 0, "0.12",         "effGetParamDisplay 2" },
        { effGetParamDisplay,       3, 0, "0.00",         "effGetParamDisplay 3" },
        { effGetParamName,          0, 0, "Enable",       "effGetParamName 0" },
        { effGetParamName,          1, 0, "kvPhase1",     "effGetParamName 1" },
        { effGetParamName,          2, 0, "kvPhase2",     "effGetParamName 2" },
        { effGetParamName,          3, 0, "kvPhase3",     "effGetParamName 3" },
        { effGetProgramNameIndexed, 0, 1, "",             "effGetProgramNameIndexed 0" },
        { effGetEffectName,         0, 1, expected::name,    "effGetEffectName" },
        { effGetVendorString,       0, 1, expected::company, "effGetVendorString" },
        { effGetProductString,      0, 1, expected::name,    "effGetProductString" },
    };

    for (const auto& r : rows)
    {
        Buffer buffer;
        // The check after this allows writes only through the terminator, so a plug-in that clears
        // or pads a whole fixed-size field fails here.
        EXPECT_EQ (fx.dispatch (r.opcode, r.index, 0, buffer.data()), r.answer) << r.name;
        EXPECT_EQ (buffer.text(), r.text) << r.name;
        EXPECT_TRUE (buffer.untouchedFrom (std::strlen (r.text) + 1)) << r.name;
    }

    // Every identity text fits the narrowest host field with its terminator.
    for (const auto opcode : { effGetEffectName, effGetVendorString, effGetProductString })
        EXPECT_LT (fx.text (opcode).size(), 65u);
}

TEST (Vst2Dispatcher, TextRequestsOutOfRangeWriteNothing)
{
    Effect fx;

    struct Row { std::int32_t opcode, index; const char* name; };

    // Index 4 is one past the last of the four parameters and -1 lies below the first. Program
    // index 1 is past the single program, and effGetMidiKeyName is refused even at index 0.
    const Row rows[] {
        { effGetParamLabel,          4, "effGetParamLabel 4" },
        { effGetParamDisplay,        4, "effGetParamDisplay 4" },
        { effGetParamName,           4, "effGetParamName 4" },
        { effGetParamName,          -1, "effGetParamName -1" },
        { effGetProgramNameIndexed,  1, "effGetProgramNameIndexed 1" },
        { effGetProgramNameIndexed, -1, "effGetProgramNameIndexed -1" },
        { effString2Parameter,       4, "effString2Parameter 4" },
        { effGetMidiKeyName,         0, "effGetMidiKeyName" },
    };

    for (const auto& r : rows)
    {
        Buffer buffer;
        // A refused text request must answer 0 and leave every marker byte in place.
        EXPECT_EQ (fx.dispatch (r.opcode, r.index, 0, buffer.data()), 0) << r.name;
        EXPECT_TRUE (buffer.untouched()) << r.name;
    }
}

TEST (Vst2Dispatcher, String2ParameterSetsTheValueFromText)
{
    Effect fx;

    struct Row { std::int32_t index; const char* text; float expected; };

    // For parameter 0, "Off" and "On" parse as 0 and 1, while numeric text sets the other
    // parameters directly. 0.123 has no exact float, hence the tolerant EXPECT_FLOAT_EQ below.
    const Row rows[] {
        { 1, "0.5",   0.5f },
        { 2, "0.123", 0.123f },
        { 3, "1",     1.0f },
        { 0, "Off",   0.0f },
        { 0, "On",    1.0f },
    };

    for (const auto& r : rows)
    {
        // The text is kept in a std::string so that ptr is writable char storage, as dispatch
        // takes a non-const pointer.
        std::string text (r.text);
        EXPECT_EQ (fx.dispatch (effString2Parameter, r.index, 0, text.data()), 1) << r.text;
        EXPECT_FLOAT_EQ (fx.getParameter (r.index), r.expected) << r.text;
    }

    // A null text reads as empty: the gain goes to 0.
    EXPECT_EQ (fx.dispatch (effString2Parameter, 3, 0, nullptr), 1);
    EXPECT_EQ (fx.getParameter (3), 0.0f);
}

TEST (Vst2Dispatcher, ProgramRequestsChangeNothing)
{
    Effect fx;
    // effSetProgramName answers 0 and does not keep "Mine": the program name still reads empty
    // afterwards, and the single program stays at index 0.
    char name[] = "Mine";
    EXPECT_EQ (fx.dispatch (effSetProgramName, 0, 0, name), 0);
    EXPECT_EQ (fx.text (effGetProgramName), "");
    EXPECT_EQ (fx.dispatch (effSetProgram, 0, 0), 0);
    EXPECT_EQ (fx.dispatch (effGetProgram), 0);
}

TEST (Vst2Dispatcher, UnusedAndUnknownOpcodesAnswerZeroAndWriteNothing)
{
    Effect fx;

    // These are single opcodes. The ranges below add whole spans, both ends included; {16, 21},
    // for example, adds the six opcodes 16 through 21.
    std::vector<std::int32_t> opcodes { 9, 28, 43, 46, 64, 65, 67, 68 };

    for (auto range : { std::pair { 16, 21 }, { 30, 32 }, { 36, 41 }, { 53, 57 }, { 59, 62 }, { 70, 72 }, { 74, 76 } })
        for (int op = range.first; op <= range.second; ++op)
            opcodes.push_back (op);

    // Opcodes past the known set, -1, and both int32 extremes: 0x7FFFFFFF is the largest, and
    // 0x80000000 cast to int32 is the most negative. All of them must be refused like any unknown
    // opcode.
    for (const std::int32_t op : { 80, 81, 100, 1000, 0x7FFFFFFF, -1, (std::int32_t) 0x80000000 })
        opcodes.push_back (op);

    for (const auto op : opcodes)
    {
        Buffer buffer;
        // Each opcode gets a fresh marker buffer as ptr, so a stray write by any one of them is
        // caught on its own row.
        EXPECT_EQ (fx.dispatch (op, 0, 0, buffer.data()), 0) << "opcode " << op;
        EXPECT_TRUE (buffer.untouched()) << "opcode " << op;
    }

    // Still alive and answering.
    EXPECT_EQ (fx.text (effGetEffectName), expected::name);
}

//==============================================================================
TEST (Vst2Dispatcher, CapabilityAnswers)
{
    Effect fx;

    struct Row { const char* text; std::intptr_t answer; };

    // An answer of 1 means supported, -1 refused and 0 unknown. Matching is exact and
    // case-sensitive: "Bypass", and "bypass " with a trailing space, both answer 0 while "bypass"
    // answers 1. The empty text answers 0.
    const Row rows[] {
        { "receiveVstEvents",       -1 },
        { "receiveVstMidiEvent",    -1 },
        { "receiveVstMidiEvents",   -1 },
        { "sendVstEvents",          -1 },
        { "sendVstMidiEvent",       -1 },
        { "sendVstMidiEvents",      -1 },
        { "receiveVstTimeInfo",      1 },
        { "conformsToWindowRules",   1 },
        { "supportsViewDpiScaling",  1 },
        { "bypass",                  1 },
        { "Bypass",                  0 },
        { "bypass ",                 0 },
        { "openCloseAnyThread",     -1 },
        { "MPE",                     0 },
        { "hasCockosExtensions",     (std::intptr_t) (std::int32_t) 0xBEEF0000 },
        { "hasCockosViewAsConfig",   0 },
        { "offline",                 0 },
        { "",                        0 },
    };

    for (const auto& r : rows)
    {
        std::string text (r.text);
        EXPECT_EQ (fx.dispatch (effCanDo, 0, 0, text.data()), r.answer) << '"' << r.text << '"';
    }

    // 0xBEEF0000 is negative as an int32_t, so widening it to intptr_t sign-extends it. On a
    // 64-bit build the high half of the answer must therefore be all ones, giving
    // 0xFFFFFFFFBEEF0000.
    std::string cockos ("hasCockosExtensions");
    EXPECT_EQ ((std::uint64_t) fx.dispatch (effCanDo, 0, 0, cockos.data()), 0xFFFFFFFFBEEF0000ull);
}

TEST (Vst2Dispatcher, VendorSpecificQueries)
{
    Effect fx;
    // Parameter 1 is set to 0.25 so the last check can show that asking for its display at 0.5
    // through opt left the stored value alone.
    fx.setParameter (1, 0.25f);

    // index carries the query key, value its argument and opt a float argument. withPtr chooses
    // between the marker buffer and a null ptr.
    struct Row
    {
        std::int32_t index;
        std::intptr_t value;
        float opt;
        bool withPtr;
        std::intptr_t answer;
        const char* text;   // null: nothing may be written
        const char* name;
    };

    // A stCA query answers 0 without a ptr, with another value, and with a value whose top half is
    // not zero, so the whole intptr_t is compared. Query 7 formats parameter value (its index) at
    // opt and answers 0xBEEF. An index outside 0..3 or a null ptr answers 0.
    const Row rows[] {
        { fourCC ("stCA"), fourCC ("FUID"), 0.0f, false, 0,      nullptr, "stCA FUID, null ptr" },
        { fourCC ("stCA"), fourCC ("FUIX"), 0.0f, true,  0,      nullptr, "stCA other value" },
        { fourCC ("stCA"), (std::intptr_t) 0x1000000046554944ll, 0.0f, true, 0, nullptr, "stCA FUID in the high half too" },
        { fourCC ("PreS"), fourCC ("AeCs"), 1.0f, true,  1,      nullptr, "PreS AeCs 1.0" },
        { fourCC ("PreS"), fourCC ("AeCs"), 2.0f, true,  1,      nullptr, "PreS AeCs 2.0" },
        { 7,               1,               0.5f, true,  0xBEEF, "0.50",  "display of kvPhase1 at 0.5" },
        { 7,               3,               1.0f, true,  0xBEEF, "1.00",  "display of kvPhase3 at 1.0" },
        { 7,               0,               0.0f, true,  0xBEEF, "Off",   "display of kvEnable at 0" },
        { 7,               0,               1.0f, true,  0xBEEF, "On",    "display of kvEnable at 1" },
        { 7,               4,               0.5f, true,  0,      nullptr, "display of index 4" },
        { 7,              -1,               0.5f, true,  0,      nullptr, "display of index -1" },
        { 7,               1,               0.5f, false, 0,      nullptr, "display with null ptr" },
        { fourCC ("AbLi"), 5,               0.0f, true,  0,      nullptr, "unknown query" },
        { 0,               0,               0.0f, true,  0,      nullptr, "zero query" },
    };

    for (const auto& r : rows)
    {
        Buffer buffer;
        EXPECT_EQ (fx.dispatch (effVendorSpecific, r.index, r.value, r.withPtr ? buffer.data() : nullptr, r.opt), r.answer) << r.name;

        // A null text means no byte may be written at all. Otherwise the buffer must hold exactly
        // that text and its terminator, with the marker intact after it.
        if (r.text == nullptr)
        {
            EXPECT_TRUE (buffer.untouched()) << r.name;
        }
        else
        {
            EXPECT_EQ (buffer.text(), r.text) << r.name;
            EXPECT_TRUE (buffer.untouchedFrom (std::strlen (r.text) + 1)) << r.name;
        }
    }

    // The text asked for by value leaves the parameter itself alone.
    EXPECT_EQ (fx.getParameter (1), 0.25f);
}

TEST (Vst2Dispatcher, Vst3IdentifierQueryWritesTheComponentId)
{
    // The one identifier both builds share, as the VST3 build stores it on this platform.
    EXPECT_EQ (builtVst3ComponentId(), vst3ComponentId);

    Effect fx;

    for (const auto* key : { "stCA", "stCa" })
    {
        Buffer buffer;
        // key[3] is the fourth character, 'A' or 'a', so both spellings are tried as the index.
        const std::int32_t index = key[3] == 'A' ? fourCC ("stCA") : fourCC ("stCa");
        // Answers 1 and must write exactly 16 bytes: the first 16 match the identifier, and
        // everything from byte 16 on keeps the marker.
        EXPECT_EQ (fx.dispatch (effVendorSpecific, index, fourCC ("FUID"), buffer.data()), 1) << key;
        EXPECT_EQ (std::memcmp (buffer.bytes.data(), vst3ComponentId.data(), 16), 0) << key;
        EXPECT_TRUE (buffer.untouchedFrom (16)) << key;
    }
}

//==============================================================================
TEST (Vst2State, GetChunkGivesTheDefaultBlobForBothIndices)
{
    Effect fx;
    // The serialised default parameters. Their 125 bytes pin both the header and the XML text, so
    // a change to either shows up here.
    const auto expected = stateBlob (defaultStateElement);
    ASSERT_EQ (expected.size(), 125u);

    // Index 0 asks for the whole bank and index 1 for one program. With only one program, both
    // must give the same 125-byte blob.
    std::intptr_t size0 = 0, size1 = 0;
    const auto whole = chunk (fx, 0, &size0);
    const auto program = chunk (fx, 1, &size1);

    EXPECT_EQ (size0, 125);
    EXPECT_EQ (size1, 125);
    EXPECT_EQ (whole, expected);
    EXPECT_EQ (program, expected);
}

TEST (Vst2State, EachGetChunkHandsOutAFreshBlockWithTheCurrentState)
{
    Effect fx;

    void* first = nullptr;
    ASSERT_EQ (fx.dispatch (effGetChunk, 0, 0, &first), 125);

    // Changing parameters between the two requests shows that the second block is built from the
    // current state. Enable 0 and parameter 1 at 0.5 appear as kvEnable="0" and kvParam1="0.5".
    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 0.5f);

    // The first block is the plug-in's to free now; only the new one is read.
    void* second = nullptr;
    const auto size = fx.dispatch (effGetChunk, 0, 0, &second);
    ASSERT_NE (second, nullptr);

    const auto* bytes = static_cast<const unsigned char*> (second);
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + size),
               stateBlob ("<MYPLUGINSETTINGS kvEnable=\"0\" kvParam1=\"0.5\" kvParam2=\"0.0\" kvParam3=\"0.0\"/>"));
}

TEST (Vst2State, SetChunkRestoresAndRoundTrips)
{
    // Non-default values give a 139-byte blob, against 125 for the defaults, so the length follows
    // the XML text.
    Effect source;
    source.setParameter (0, 0.0f);
    source.setParameter (1, 0.5f);
    source.setParameter (2, 0.3f);
    source.setParameter (3, 1.0f);
    auto saved = chunk (source, 0);
    ASSERT_EQ (saved.size(), 139u);

    // effSetChunk answers 0 both here and for refused blobs elsewhere. Success is therefore judged
    // by the parameters and by a fresh chunk, not by the answer.
    for (const std::int32_t index : { 0, 1 })
    {
        Effect target;
        EXPECT_EQ (target.dispatch (effSetChunk, index, (std::intptr_t) saved.size(), saved.data()), 0);

        for (std::int32_t p = 0; p < 4; ++p)
            EXPECT_EQ (target.getParameter (p), source.getParameter (p)) << "index " << index << " parameter " << p;

        // Reading the state back from the target must give the same bytes, which closes the round
        // trip.
        EXPECT_EQ (chunk (target, 0), saved);
    }
}

TEST (Vst2State, SetChunkWithoutDataOnlyFreesTheHeldBlock)
{
    // The same recording host is used across rows, so it is cleared before each set to see only
    // that step's automation calls.
    auto& host = RecordingHost::get();
    Effect fx;
    fx.setParameter (2, 0.5f);
    auto blob = stateBlob ("<MYPLUGINSETTINGS kvEnable=\"0\" kvParam1=\"1.0\" kvParam2=\"1.0\" kvParam3=\"1.0\"/>");

    struct Row { std::intptr_t value; bool withPtr; const char* name; };

    // Size 0, a null ptr with a real size, a negative size, and a value that is huge if read whole
    // but 0 in its low 32 bits. In every case nothing may change.
    const Row rows[] {
        { 0,                                   true,  "size 0" },
        { (std::intptr_t) blob.size(),         false, "null ptr" },
        { -5,                                  true,  "negative size" },
        { (std::intptr_t) 0xFFFFFFFF00000000ll, true, "size 0 in the low 32 bits" },
    };

    for (const auto& r : rows)
    {
        // Each row first takes a chunk so the plug-in holds a block. The set must then leave
        // parameter 0 at 1.0 (never set) and parameter 2 at 0.5, and report no automation.
        void* held = nullptr;
        fx.dispatch (effGetChunk, 0, 0, &held);
        host.clear();

        EXPECT_EQ (fx.dispatch (effSetChunk, 0, r.value, r.withPtr ? blob.data() : nullptr), 0) << r.name;
        EXPECT_EQ (fx.getParameter (0), 1.0f) << r.name;
        EXPECT_EQ (fx.getParameter (2), 0.5f) << r.name;
        EXPECT_TRUE (host.calls (audioMasterAutomate).empty()) << r.name;
    }
}

TEST (Vst2State, DamagedBlobsChangeNothingAndReportNothing)
{
    auto& host = RecordingHost::get();
    Effect fx;
    fx.setParameter (1, 0.25f);

    // The good blob differs from the current state on parameters 0 to 3, so any partial restore
    // from a damaged copy would show in the checks.
    const auto good = stateBlob ("<MYPLUGINSETTINGS kvEnable=\"0\" kvParam1=\"1.0\" kvParam2=\"1.0\" kvParam3=\"1.0\"/>");

    struct Row { const char* name; std::vector<unsigned char> blob; };
    std::vector<Row> rows;

    // Eight bytes leave a header with no XML after it. Bytes 4 to 7 hold the length, with byte 7
    // carrying its top bit. Byte 0 belongs to the leading bytes the flip disturbs.
    rows.push_back ({ "eight bytes", { good.begin(), good.begin() + 8 } });
    auto badMagic = good;       badMagic[0] ^= 1;       rows.push_back ({ "first byte changed", badMagic });
    auto zeroLength = good;     std::fill (zeroLength.begin() + 4, zeroLength.begin() + 8, 0);
                                rows.push_back ({ "length 0", zeroLength });
    auto negativeLength = good; negativeLength[7] |= 0x80; rows.push_back ({ "length with top bit", negativeLength });
    rows.push_back ({ "other element", stateBlob ("<OTHERSETTINGS kvEnable=\"0\" kvParam1=\"1.0\"/>") });
    rows.push_back ({ "not XML", stateBlob ("MYPLUGINSETTINGS kvEnable=0") });

    for (auto& r : rows)
    {
        host.clear();
        // Parameter 2 must stay at its default 0.0, although the undamaged blob would set it to
        // 1.0.
        EXPECT_EQ (fx.dispatch (effSetChunk, 0, (std::intptr_t) r.blob.size(), r.blob.data()), 0) << r.name;
        EXPECT_EQ (fx.getParameter (0), 1.0f) << r.name;
        EXPECT_EQ (fx.getParameter (1), 0.25f) << r.name;
        EXPECT_EQ (fx.getParameter (2), 0.0f) << r.name;
        EXPECT_TRUE (host.calls (audioMasterAutomate).empty()) << r.name;
    }
}

//==============================================================================
TEST (Vst2Channels, PinPropertiesOfTheDefaultStereoLayout)
{
    Effect fx;

    struct Row { std::int32_t opcode, index; std::int32_t flags; const char* label; };

    // VST2 pin flags: 1 is active, 2 stereo and 4 uses a speaker. The left pin of each stereo pair
    // carries the stereo bit (7), and the right pin does not (5).
    const Row rows[] {
        { effGetInputProperties,  0, 7, "Input L" },
        { effGetInputProperties,  1, 5, "Input R" },
        { effGetOutputProperties, 0, 7, "Output L" },
        { effGetOutputProperties, 1, 5, "Output R" },
    };

    for (const auto& r : rows)
    {
        Vst2::VstPinProperties pin;
        // Filling the struct with 0xAA means the labels must be terminated by the plug-in itself;
        // any byte it does not write stays at the marker.
        std::memset (&pin, 0xAA, sizeof (pin));
        EXPECT_EQ (fx.dispatch (r.opcode, r.index, 0, &pin), 1) << r.label;
        EXPECT_EQ (pin.flags, r.flags) << r.label;
        EXPECT_EQ (pin.arrangementType, 1) << r.label;
        EXPECT_EQ (std::string (pin.label), r.label);
        // The short label has eight bytes; a text of eight ends in the next byte.
        const auto* shortLabel = reinterpret_cast<const char*> (&pin) + offsetof (Vst2::VstPinProperties, shortLabel);
        // "Input L" has 7 characters and fits with its terminator. "Output L" has 8, so its
        // terminator lands in the first byte after the field, and the bound of size + 1 reaches
        // exactly that byte.
        EXPECT_EQ (std::string (shortLabel, strnlen (shortLabel, sizeof (pin.shortLabel) + 1)), r.label);
    }

    for (const auto opcode : { effGetInputProperties, effGetOutputProperties })
    {
        // Index 2 is the first past the two stereo pins, and 64 and -1 probe far and negative
        // values; all must answer 0.
        for (const std::int32_t index : { 2, 64, -1 })
        {
            Buffer buffer;
            EXPECT_EQ (fx.dispatch (opcode, index, 0, buffer.data()), 0) << opcode << " " << index;
        }
    }
}

TEST (Vst2Channels, SpeakerArrangementsAcceptedRefusedAndReported)
{
    Effect fx;

    // A zeroed arrangement with only its type and channel count set; every speaker entry stays
    // zero.
    auto arrangement = [] (std::int32_t type, std::int32_t channels)
    {
        Vst2::VstSpeakerArrangement a;
        std::memset (&a, 0, sizeof (a));
        a.type = type;
        a.numChannels = channels;
        return a;
    };

    // The input pointer's address goes in value and the output's in ptr, and the plug-in sets both
    // to arrangements that the test only reads.
    auto reported = [&fx]
    {
        Vst2::VstSpeakerArrangement* in = nullptr;
        Vst2::VstSpeakerArrangement* out = nullptr;
        EXPECT_EQ (fx.dispatch (effGetSpeakerArrangement, 0, (std::intptr_t) &in, &out), 1);
        return std::pair { in, out };
    };

    auto [in0, out0] = reported();
    ASSERT_NE (in0, nullptr);
    ASSERT_NE (out0, nullptr);
    EXPECT_EQ (in0->type, 1);
    EXPECT_EQ (in0->numChannels, 2);
    EXPECT_EQ (in0->speakers[0].type, 1);   // L
    EXPECT_EQ (in0->speakers[1].type, 2);   // R
    EXPECT_EQ (out0->type, 1);
    EXPECT_EQ (out0->numChannels, 2);

    struct Row { std::int32_t inType, inChannels, outType, outChannels; std::intptr_t answer; std::int32_t afterType, afterChannels; const char* name; };

    // Only matching layouts are accepted: mono to mono and stereo to stereo answer 1. Any other
    // row answers 0 and keeps the last accepted layout, so the refused rows report mono (0, 1)
    // until stereo is accepted, and 5.1 then still reports stereo (1, 2).
    const Row rows[] {
        { 0, 1, 0, 1, 1, 0, 1, "mono to mono" },
        { 0, 1, 1, 2, 0, 0, 1, "mono to stereo" },
        { 1, 2, 0, 1, 0, 0, 1, "stereo to mono" },
        { 1, 1, 1, 1, 0, 0, 1, "stereo type with one channel" },
        { 1, 2, 1, 2, 1, 1, 2, "stereo to stereo" },
        { 15, 6, 15, 6, 0, 1, 2, "5.1" },
    };

    for (const auto& r : rows)
    {
        auto in = arrangement (r.inType, r.inChannels);
        auto out = arrangement (r.outType, r.outChannels);
        EXPECT_EQ (fx.dispatch (effSetSpeakerArrangement, 0, (std::intptr_t) &in, &out), r.answer) << r.name;

        auto [rin, rout] = reported();
        EXPECT_EQ (rin->type, r.afterType) << r.name;
        EXPECT_EQ (rin->numChannels, r.afterChannels) << r.name;
        EXPECT_EQ (rout->type, r.afterType) << r.name;
        EXPECT_EQ (rout->numChannels, r.afterChannels) << r.name;
    }

    // In mono the one pin is the centre speaker, labelled by the bus alone.
    auto mono = arrangement (0, 1);
    // The same mono arrangement is passed as both input and output.
    ASSERT_EQ (fx.dispatch (effSetSpeakerArrangement, 0, (std::intptr_t) &mono, &mono), 1);
    auto [min, mout] = reported();
    EXPECT_EQ (min->speakers[0].type, 3);
    EXPECT_EQ (mout->speakers[0].type, 3);

    // The mono output pin has flags 5 (no stereo bit), arrangement type 0 and the label "Output"
    // alone. Index 1 no longer exists and answers 0.
    Vst2::VstPinProperties pin {};
    EXPECT_EQ (fx.dispatch (effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_EQ (pin.flags, 5);
    EXPECT_EQ (pin.arrangementType, 0);
    EXPECT_EQ (std::string (pin.label), "Output");
    EXPECT_EQ (fx.dispatch (effGetOutputProperties, 1, 0, &pin), 0);
}

TEST (Vst2Channels, MonoProcessingAfterAMonoArrangement)
{
    Effect fx;
    Vst2::VstSpeakerArrangement mono {};
    mono.type = 0;
    mono.numChannels = 1;
    ASSERT_EQ (fx.dispatch (effSetSpeakerArrangement, 0, (std::intptr_t) &mono, &mono), 1);

    fx.setParameter (3, 1.0f);
    // Value 1 resumes. The layout was set while suspended, and parameter 3 at 1.0 gives 3.0, -2.0
    // on the single channel.
    fx.dispatch (effMainsChanged, 0, 1);
    const auto out = processImpulse<float> (fx);
    EXPECT_EQ (out[0], expectedResponse<float> ({ 3.0, -2.0 }));
}

//==============================================================================
TEST (Vst2Audio, ProcessPrecisionIsChosenOnlyWhileSuspended)
{
    Effect fx;

    struct Step { std::int32_t opcode; std::intptr_t value; std::intptr_t answer; const char* name; };

    // Precision may be chosen before the first resume and after a suspend (answer 1), but not
    // while resumed (answer 0). The last accepted request is double, so the processing below runs
    // in double.
    const Step steps[] {
        { effSetProcessPrecision, 1, 1, "double before the first resume" },
        { effSetProcessPrecision, 0, 1, "single before the first resume" },
        { effMainsChanged,        1, 0, "resume" },
        { effSetProcessPrecision, 1, 0, "double while resumed" },
        { effMainsChanged,        0, 0, "suspend" },
        { effSetProcessPrecision, 1, 1, "double after the suspend" },
    };

    for (const auto& s : steps)
        EXPECT_EQ (fx.dispatch (s.opcode, 0, s.value), s.answer) << s.name;

    fx.setParameter (1, 1.0f);
    fx.dispatch (effMainsChanged, 0, 1);
    const auto out = processImpulse<double> (fx);
    // Parameter 1 at 1.0 turns the impulse into 1.5, 0.5, -0.5, -0.5.
    EXPECT_EQ (out[0], expectedResponse<double> ({ 1.5, 0.5, -0.5, -0.5 }));
}

TEST (Vst2Audio, BothPrecisionsGiveTheEnhancersImpulseResponses)
{
    for (const bool doublePrecision : { false, true })
    {
        Effect fx;
        fx.dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
        fx.dispatch (effSetBlockSize, 0, 16);
        // Precision is set before the resume because it is refused once resumed. Value 1 selects
        // double and 0 selects single.
        fx.dispatch (effSetProcessPrecision, 0, doublePrecision ? 1 : 0);
        fx.dispatch (effMainsChanged, 0, 1);

        // Each row sets the low, mid and high parameters 1 to 3 while resumed. Both channels must
        // then match the expected response in both precisions.
        for (const auto& row : impulseRows())
        {
            fx.setParameter (1, row.low);
            fx.setParameter (2, row.mid);
            fx.setParameter (3, row.high);

            if (doublePrecision)
            {
                const auto out = processImpulse<double> (fx);
                EXPECT_EQ (out[0], expectedResponse<double> (row.response));
                EXPECT_EQ (out[1], expectedResponse<double> (row.response));
            }
            else
            {
                const auto out = processImpulse<float> (fx);
                EXPECT_EQ (out[0], expectedResponse<float> (row.response));
                EXPECT_EQ (out[1], expectedResponse<float> (row.response));
            }
        }

        fx.dispatch (effMainsChanged, 0, 0);
    }
}

TEST (Vst2Audio, BypassPassesTheInputAndReturns)
{
    Effect fx;
    fx.setParameter (1, 1.0f);
    fx.setParameter (2, 1.0f);
    fx.setParameter (3, 1.0f);
    fx.dispatch (effMainsChanged, 0, 1);

    // With parameters 1 to 3 at 1.0 the impulse becomes 4.5, -1.5, -1.5, -0.5. The dry response is
    // the impulse alone.
    const auto enhanced = expectedResponse<float> ({ 4.5, -1.5, -1.5, -0.5 });
    const auto dry = expectedResponse<float> ({ 1.0 });

    EXPECT_EQ (processImpulse<float> (fx)[0], enhanced);
    // Bypass answers 1 both ways. While it is on, both channels pass the input, and turning it off
    // brings the enhanced response back at once.
    EXPECT_EQ (fx.dispatch (effSetBypass, 0, 1), 1);
    EXPECT_EQ (processImpulse<float> (fx)[0], dry);
    EXPECT_EQ (processImpulse<float> (fx)[1], dry);
    EXPECT_EQ (fx.dispatch (effSetBypass, 0, 0), 1);
    EXPECT_EQ (processImpulse<float> (fx)[0], enhanced);
}

TEST (Vst2Audio, SwitchOffPassesTheInput)
{
    Effect fx;
    // Parameter 0 at 0.0 switches the effect off, so even with parameter 3 at 1.0 the impulse
    // passes unchanged.
    fx.setParameter (0, 0.0f);
    fx.setParameter (3, 1.0f);
    fx.dispatch (effMainsChanged, 0, 1);
    EXPECT_EQ (processImpulse<float> (fx)[0], expectedResponse<float> ({ 1.0 }));
}

TEST (Vst2Audio, ResumeAsksTheProcessLevelAndAFirstBlockResumesByItself)
{
    auto& host = RecordingHost::get();

    {
        Effect fx;
        host.clear();
        // Resuming must ask the host for its process level. With default parameters the impulse
        // passes unchanged as 1.0.
        fx.dispatch (effMainsChanged, 0, 1);
        EXPECT_FALSE (host.calls (audioMasterGetCurrentProcessLevel).empty());
        EXPECT_EQ (processImpulse<float> (fx)[0], expectedResponse<float> ({ 1.0 }));
        fx.dispatch (effMainsChanged, 0, 0);
    }

    // A host that never resumes: the first block does it, and audio is right.
    Effect fx;
    fx.setParameter (3, 1.0f);
    host.clear();
    // No effMainsChanged is sent, yet the first block resumes by itself: it asks for the process
    // level and gives parameter 3's response, 3.0, -2.0.
    EXPECT_EQ (processImpulse<float> (fx)[0], expectedResponse<float> ({ 3.0, -2.0 }));
    EXPECT_FALSE (host.calls (audioMasterGetCurrentProcessLevel).empty());
    EXPECT_EQ (fx.dispatch (effSetProcessPrecision, 0, 1), 0);   // now processing
}

TEST (Vst2Audio, InPlaceBuffersAreProcessed)
{
    Effect fx;
    fx.setParameter (2, 1.0f);
    fx.dispatch (effMainsChanged, 0, 1);

    std::vector<float> left (16, 0.0f), right (16, 0.0f);
    left[0] = right[0] = 1.0f;
    // The same arrays serve as input and output, so each sample must be read before it is
    // overwritten. Parameter 2 at 1.0 gives 2.0, 0.0, -1.0 on both channels.
    float* channels[] { left.data(), right.data() };
    fx.effect->processReplacing (fx.effect, channels, channels, 16);

    EXPECT_EQ (left, expectedResponse<float> ({ 2.0, 0.0, -1.0 }));
    EXPECT_EQ (right, expectedResponse<float> ({ 2.0, 0.0, -1.0 }));
}
