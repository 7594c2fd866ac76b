// The Windows VST2 module, loaded as a Windows host loads it: LoadLibrary,
// VSTPluginMain with a recording host callback, and the effect record read
// at its byte offsets, with no interface header in between.

#include "DamagedStates.h"
#include "Vst2NullPointerRows.h"
#include "Vst2ParameterRows.h"
#include "Vst2ProcessRows.h"
#include "ExpectedIdentity.h"
#include "TestHookLookup.h"
#include "TimeLimit.h"
#include "UpdateAddresses.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using prismora::wintest::windowsPath;
namespace expected = prismora::test::expected;

namespace
{
    using HostCallback = std::intptr_t (*) (void*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    using Dispatcher = HostCallback;
    using ProcessReplacing = void (*) (void*, float**, float**, std::int32_t);
    using SetParameter = void (*) (void*, std::int32_t, float);
    using GetParameter = float (*) (void*, std::int32_t);
    using EntryPoint = void* (*) (HostCallback);

    // Opcodes written out here, so that a wrong number in the plug-in's own
    // interface headers cannot hide itself.
    enum : std::int32_t
    {
        // Only the opcodes the tests below send to the dispatcher; the host callback's opcodes are
        // kept separately below.
        effOpen = 0, effClose = 1, effSetSampleRate = 10, effSetBlockSize = 11, effMainsChanged = 12,
        effGetChunk = 23, effSetChunk = 24, effGetEffectName = 45, effGetVendorString = 47,
        effGetProductString = 48, effGetVendorVersion = 49, effVendorSpecific = 50, effGetVstVersion = 58,
        effGetSpeakerArrangement = 69
    };

    // The two host-callback opcodes the tests look for: 0 is the automation notice counted after
    // chunk and parameter calls, 1 the version query the entry point asks first.
    constexpr std::int32_t audioMasterAutomate = 0, audioMasterVersion = 1;

    // One host-callback call: opcode, index, value and the float argument. The pointer argument is
    // not kept.
    struct Call { std::int32_t opcode, index; std::intptr_t value; float opt; };
    // Filled by the host callback on whichever thread calls it, read after that call returned.
    std::vector<Call> calls;
    // The answer to audioMasterVersion; SetUp resets it to 2400 before each test, and
    // HostWithoutVersionGetsNoEffect sets it to 0.
    std::intptr_t versionAnswer = 2400;

    // Records every call and answers only the version query with versionAnswer; every other opcode
    // gets 0.
    std::intptr_t recordingHost (void*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void*, float opt)
    {
        calls.push_back ({ opcode, index, value, opt });
        return opcode == audioMasterVersion ? versionAnswer : 0;
    }

    // Reads a T at a byte offset of the record through memcpy, so neither alignment nor a struct
    // layout is assumed; the consecutive pointers at 8, 16, 24 and 32 show that the offsets below
    // take pointers as 8 bytes.
    template <typename T>
    T field (const void* record, size_t offset)
    {
        T value;
        std::memcpy (&value, static_cast<const char*> (record) + offset, sizeof (T));
        return value;
    }

    class WindowsVst2Module : public ::testing::Test
    {
    protected:
        // Each test starts with an empty call log, the default version answer and a freshly loaded
        // module.
        void SetUp() override
        {
            calls.clear();
            versionAnswer = 2400;
            module = LoadLibraryW (windowsPath (PRISMORA_VST2_MODULE).c_str());
            ASSERT_NE (module, nullptr) << "LoadLibrary failed: " << GetLastError();

            // The setter is found through the test-hook lookup, and a module without it stops the
            // test here. It is called before the entry point is used, so no instance ever waits on
            // a network.
            auto setAddress = prismora::test::findTestHook<prismora::test::SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress");
            ASSERT_NE (setAddress, nullptr) << "the module is not a test build";
            setAddress (prismora::test::refusedUpdateAddress().c_str());   // refused at once

            // SetUp only looks up the entry point; each test calls it itself or through open(), so
            // it can change versionAnswer first.
            entry = prismora::test::findExport<EntryPoint> (module, "VSTPluginMain");
            ASSERT_NE (entry, nullptr);
        }

        // Closes an effect that is still open. Because dispatch clears effect on effClose, a test
        // that closed the effect itself is not closed twice. The module is unloaded last.
        void TearDown() override
        {
            if (effect != nullptr)
                dispatch (effClose);

            if (module != nullptr)
                FreeLibrary (module);
        }

        // Creates the effect with the recording host, then sends effOpen.
        // RecordBytesAsTheHostReadsThem calls the entry point directly so it reads the record
        // before effOpen.
        void open()
        {
            effect = entry (recordingHost);
            ASSERT_NE (effect, nullptr);
            dispatch (effOpen);
        }

        // Calls through the dispatcher pointer read from offset 8 of the record; clearing effect
        // after effClose keeps TearDown from sending a second close.
        std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            const auto result = field<Dispatcher> (effect, 8) (effect, opcode, index, value, ptr, opt);

            if (opcode == effClose)
                effect = nullptr;

            return result;
        }

        // Fills the buffer with 0x7F before the call, so a string the plug-in leaves unterminated
        // reads as 256 non-zero bytes and fails any comparison. The answer must equal
        // expectedAnswer, which is 1 unless given.
        std::string text (std::int32_t opcode, std::intptr_t expectedAnswer = 1)
        {
            char buffer[256];
            std::memset (buffer, 0x7F, sizeof (buffer));
            EXPECT_EQ (dispatch (opcode, 0, 0, buffer), expectedAnswer) << "opcode " << opcode;
            return std::string (buffer, strnlen (buffer, sizeof (buffer)));
        }

        // Both go through the record's function pointers at offsets 24 and 32, as a host without
        // an interface header would.
        void setParameter (std::int32_t index, float value) { field<SetParameter> (effect, 24) (effect, index, value); }
        float getParameter (std::int32_t index)             { return field<GetParameter> (effect, 32) (effect, index); }

        // Writes the values in parameter order: 0 is enable, 1 to 3 are the three gains.
        void setValues (const prismora::damaged::Values& v)
        {
            setParameter (0, v.enable);
            setParameter (1, v.gain1);
            setParameter (2, v.gain2);
            setParameter (3, v.gain3);
        }

        // Everything a host can read back without changing the instance:
        // the four values, the state chunk, the channels on each side.
        std::vector<float> observe()
        {
            std::vector<float> seen;

            for (std::int32_t i = 0; i < 4; ++i)
                seen.push_back (getParameter (i));

            void* data = nullptr;
            // The chunk pointer stays owned by the plug-in; each of its bytes is added as one
            // float, so any change in the chunk shows up as a difference in the whole vector.
            const auto size = dispatch (effGetChunk, 0, 0, &data);

            // A null data pointer adds no chunk bytes, whatever size was answered.
            for (std::intptr_t i = 0; data != nullptr && i < size; ++i)
                seen.push_back (static_cast<unsigned char*> (data)[i]);

            void* in = nullptr;
            void* out = nullptr;

            // The input arrangement's address travels in value and the output's in ptr; the int32
            // at offset 4 of each is recorded only when the answer is 1 and both pointers were
            // set.
            if (dispatch (effGetSpeakerArrangement, 0, (std::intptr_t) &in, &out) == 1 && in != nullptr && out != nullptr)
            {
                seen.push_back ((float) field<std::int32_t> (in, 4));
                seen.push_back ((float) field<std::int32_t> (out, 4));
            }

            return seen;
        }

        HMODULE module = nullptr;
        EntryPoint entry = nullptr;
        // The record returned by the entry point; null while no effect is open, which is how
        // TearDown decides whether to close.
        void* effect = nullptr;
    };

    // A host call on a thread of its own; a hang ends this test program.
    std::intptr_t withinLimit (std::function<std::intptr_t()> call, const char* what)
    {
        // Every row gets the same limit of twenty seconds; `what` labels the call if it runs out.
        return prismora::test::answerWithinOrExit (std::chrono::seconds (20), std::move (call), what);
    }

    // Turns a row name into a name gtest accepts by replacing each character that is not a letter
    // or digit with an underscore; for example, "bad size: -1" becomes "bad_size___1".
    std::string testName (const char* name)
    {
        std::string result;

        for (const char* c = name; *c != 0; ++c)
            result += std::isalnum ((unsigned char) *c) ? *c : '_';

        return result;
    }
}

namespace prismora::vst2null
{
    // Defined in each row type's own namespace, so gtest finds it by argument-dependent lookup and
    // prints only the row name instead of the row's raw bytes.
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }
}

namespace prismora::vst2process
{
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }
}

namespace prismora::vst2params
{
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }
}

// When the host answers 0 to the version query, the entry point must return no effect after asking
// exactly that one question.
TEST_F (WindowsVst2Module, HostWithoutVersionGetsNoEffect)
{
    versionAnswer = 0;
    EXPECT_EQ (entry (recordingHost), nullptr);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].opcode, audioMasterVersion);
}

// The record is read before effOpen, as a host reads it straight after the entry point, so the
// values checked are the ones set at creation.
TEST_F (WindowsVst2Module, RecordBytesAsTheHostReadsThem)
{
    effect = entry (recordingHost);
    ASSERT_NE (effect, nullptr);
    ASSERT_GE (calls.size(), 1u);
    EXPECT_EQ (calls[0].opcode, audioMasterVersion);

    // A snapshot of the first 192 bytes, which the zero-gap checks at the end index.
    std::array<std::uint8_t, 192> bytes;
    std::memcpy (bytes.data(), effect, bytes.size());

    const std::array<std::uint8_t, 4> magic { 0x50, 0x74, 0x73, 0x56 };   // 'VstP'
    EXPECT_TRUE (std::equal (magic.begin(), magic.end(), bytes.begin()));
    EXPECT_NE (field<void*> (effect, 8), nullptr);     // dispatcher
    EXPECT_EQ (field<void*> (effect, 16), nullptr);    // no accumulating process
    EXPECT_NE (field<void*> (effect, 24), nullptr);    // setParameter
    EXPECT_NE (field<void*> (effect, 32), nullptr);    // getParameter
    EXPECT_EQ (field<std::int32_t> (effect, 40), 1);   // programs
    EXPECT_EQ (field<std::int32_t> (effect, 44), 4);   // parameters
    EXPECT_EQ (field<std::int32_t> (effect, 48), 2);   // inputs
    EXPECT_EQ (field<std::int32_t> (effect, 52), 2);   // outputs
    EXPECT_EQ (field<std::int32_t> (effect, 56), 0x1231);
    EXPECT_EQ (field<std::int32_t> (effect, 80), 0);   // initial delay
    EXPECT_NE (field<void*> (effect, 96), nullptr);    // object
    EXPECT_EQ (field<void*> (effect, 104), nullptr);   // user

    // The unique ID must appear at offset 112 as the plug-in code's four bytes, least significant
    // first; for example, a code of 0x11223344 would be stored as 44 33 22 11.
    const auto code = (std::uint32_t) expected::pluginCode;
    const std::array<std::uint8_t, 4> uniqueId { (std::uint8_t) code, (std::uint8_t) (code >> 8),
                                                 (std::uint8_t) (code >> 16), (std::uint8_t) (code >> 24) };   // little-endian
    EXPECT_TRUE (std::equal (uniqueId.begin(), uniqueId.end(), bytes.begin() + 112));
    EXPECT_EQ (field<std::int32_t> (effect, 116), expected::versionCode);
    EXPECT_NE (field<void*> (effect, 120), nullptr);   // processReplacing
    EXPECT_NE (field<void*> (effect, 128), nullptr);   // processDoubleReplacing

    // Alignment gaps, reserved and legacy fields, and the tail are zero.
    for (auto [from, to] : { std::pair (4, 8), std::pair (60, 80), std::pair (84, 96), std::pair (136, 192) })
        for (int i = from; i < to; ++i)
            EXPECT_EQ (bytes[(size_t) i], 0) << "byte " << i;
}

// text() expects the answer 1 for each string query, and every identity string must end with a
// zero within 256 bytes.
TEST_F (WindowsVst2Module, IdentityAnswers)
{
    ASSERT_NO_FATAL_FAILURE (open());

    EXPECT_EQ (text (effGetEffectName), expected::name);
    EXPECT_EQ (text (effGetProductString), expected::name);
    EXPECT_EQ (text (effGetVendorString), expected::company);
    EXPECT_EQ (dispatch (effGetVendorVersion), expected::versionCode);
    EXPECT_EQ (dispatch (effGetVstVersion), 2400);

    // The VST3 component's class identifier, in Windows GUID byte order.
    const std::array<std::uint8_t, 16> expected { 0x47, 0x54, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70,
                                                  0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    // Filled with 0xEE, so an answer of 1 that wrote nothing still fails the comparison.
    std::array<std::uint8_t, 16> id;
    id.fill (0xEE);
    // The same query with a null pointer must answer 0 instead of writing anywhere.
    EXPECT_EQ (dispatch (effVendorSpecific, 0x73744341 /* 'stCA' */, 0x46554944 /* 'FUID' */, id.data()), 1);
    EXPECT_EQ (id, expected);
    EXPECT_EQ (dispatch (effVendorSpecific, 0x73744341, 0x46554944, nullptr), 0);
}

// Sets parameter 2 to 0.5, saves the chunk, moves the parameter to 0 and restores the saved chunk.
// The restore must report all four parameters to the host and bring parameter 2 back to 0.5.
TEST_F (WindowsVst2Module, ChunkRoundTripReportsTheRestoredParameters)
{
    ASSERT_NO_FATAL_FAILURE (open());
    field<SetParameter> (effect, 24) (effect, 2, 0.5f);

    void* data = nullptr;
    const auto size = dispatch (effGetChunk, 0, 0, &data);
    ASSERT_GT (size, 8);
    ASSERT_NE (data, nullptr);
    // The plug-in's bytes are copied at once, and the copy is what gets compared and restored.
    const std::vector<char> saved (static_cast<char*> (data), static_cast<char*> (data) + size);

    const std::uint8_t magic[] { 0x56, 0x43, 0x32, 0x21 };   // 0x21324356, little-endian
    EXPECT_EQ (std::memcmp (saved.data(), magic, 4), 0);
    EXPECT_NE (std::string (saved.begin(), saved.end()).find ("<MYPLUGINSETTINGS"), std::string::npos);

    field<SetParameter> (effect, 24) (effect, 2, 0.0f);
    calls.clear();
    // The restore gets its own copy, so nothing the plug-in does through that pointer can reach
    // `saved`.
    std::vector<char> copy = saved;
    // effSetChunk answers 0 here even though it succeeds; the restore is judged by the automation
    // calls and the parameter value that follow.
    EXPECT_EQ (dispatch (effSetChunk, 0, (std::intptr_t) copy.size(), copy.data()), 0);

    // Each of the four parameters reaches the host once, before the call returns.
    std::vector<std::int32_t> automated;

    for (const auto& c : calls)
        if (c.opcode == audioMasterAutomate)
            automated.push_back (c.index);

    EXPECT_EQ (automated, (std::vector<std::int32_t> { 0, 1, 2, 3 }));

    using GetParameter = float (*) (void*, std::int32_t);
    // 0.5 can only come from the restored chunk, since 0.0 was set just before the restore.
    EXPECT_FLOAT_EQ (field<GetParameter> (effect, 32) (effect, 2), 0.5f);
}

// The sample rate arrives in the float argument and the block size in value. effMainsChanged with
// 1 starts processing before the rows, and with 0 stops it at the end.
TEST_F (WindowsVst2Module, ImpulseThroughProcessReplacing)
{
    ASSERT_NO_FATAL_FAILURE (open());
    constexpr int blockSize = 16;
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effSetBlockSize, 0, blockSize);
    dispatch (effMainsChanged, 0, 1);

    const auto setParameter = field<SetParameter> (effect, 24);
    const auto process = field<ProcessReplacing> (effect, 120);

    // Each row gives the three gains and the first output samples of a unit impulse; every later
    // sample of the 16-sample block must be exactly 0. With all gains at 0, the impulse passes
    // through unchanged.
    const struct { float low, mid, high; std::vector<float> head; } rows[] {
        { 1.0f, 1.0f, 1.0f, { 4.5f, -1.5f, -1.5f, -0.5f } },
        { 0.0f, 0.0f, 1.0f, { 3.0f, -2.0f } },
        { 0.0f, 1.0f, 0.0f, { 2.0f, 0.0f, -1.0f } },
        { 1.0f, 0.0f, 0.0f, { 1.5f, 0.5f, -0.5f, -0.5f } },
        { 0.0f, 0.0f, 0.0f, { 1.0f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.low << " " << row.mid << " " << row.high);
        setParameter (effect, 1, row.low);
        setParameter (effect, 2, row.mid);
        setParameter (effect, 3, row.high);

        // Outputs start at 99, so any sample the plug-in does not write shows up as a mismatch.
        std::vector<float> inL (blockSize, 0.0f), inR (blockSize, 0.0f), outL (blockSize, 99.0f), outR (blockSize, 99.0f);
        inL[0] = inR[0] = 1.0f;
        float* in[] { inL.data(), inR.data() };
        float* out[] { outL.data(), outR.data() };
        process (effect, in, out, blockSize);

        // The comparison is exact and uses no tolerance.
        std::vector<float> expected (blockSize, 0.0f);
        std::copy (row.head.begin(), row.head.end(), expected.begin());
        EXPECT_EQ (outL, expected);
        EXPECT_EQ (outR, expected);
    }

    dispatch (effMainsChanged, 0, 0);
}

//==============================================================================
// Host calls with a null where a pointer belongs: each answers 0 and changes
// nothing, as on Linux (the rows are shared). Each runs in its own process.
class WindowsVst2NullPointer : public WindowsVst2Module,
                               public ::testing::WithParamInterface<prismora::vst2null::Row> {};

// Sets known values and records all observable state, then sends the row's call with its pointers
// arranged as the row says. The call must answer 0, never call the host, write nothing into the
// 256-byte buffer, leave every observed value as it was and leave the instance still answering its
// name.
TEST_P (WindowsVst2NullPointer, AnswersZeroAndChangesNothing)
{
    using prismora::vst2null::Pointers;
    const auto& row = GetParam();

    ASSERT_NO_FATAL_FAILURE (open());
    setValues (prismora::damaged::startValues);
    const auto before = observe();

    std::array<unsigned char, 256> given;
    given.fill (0xAA);

    // valueOnly puts the buffer's address in value and leaves ptr null; ptrOnly passes the buffer
    // through ptr with value 0. For any other kind, value comes from the row and ptr stays null.
    auto value = row.value;
    void* ptr = nullptr;

    if (row.pointers == Pointers::valueOnly)  value = (std::intptr_t) given.data();
    if (row.pointers == Pointers::ptrOnly)    { value = 0; ptr = given.data(); }

    calls.clear();
    EXPECT_EQ (dispatch (row.opcode, row.index, value, ptr, row.opt), 0);
    EXPECT_TRUE (calls.empty()) << calls.front().opcode;

    // The buffer was filled with 0xAA, so any other byte means the call wrote through the pointer
    // it was given.
    for (const auto b : given)
        ASSERT_EQ (b, 0xAA) << "written through the pointer that was given";

    EXPECT_EQ (observe(), before);
    EXPECT_EQ (text (effGetEffectName), "Prismora");
}

// The rows come from the shared list, and their names pass through testName.
INSTANTIATE_TEST_SUITE_P (Rows, WindowsVst2NullPointer, ::testing::ValuesIn (prismora::vst2null::rows()),
                          [] (const auto& testCase) { return testName (testCase.param.name); });

//==============================================================================
// The shared damaged states through effSetChunk, bank and program: an answer
// within the limit, and the settings change as a whole or not at all.
struct DamagedChunk
{
    // Supplies the blob sent, the name used in labels, whether the blob is accepted and the values
    // expected when it is.
    prismora::damaged::Row row;
    std::int32_t index;   // 0: bank, 1: program
};

// Adds bank or program to the row name, so the two cases of one row are told apart in messages.
void PrintTo (const DamagedChunk& c, std::ostream* os) { *os << c.row.name << (c.index == 0 ? ", bank" : ", program"); }

class WindowsVst2DamagedChunk : public WindowsVst2Module,
                                public ::testing::WithParamInterface<DamagedChunk> {};

// First loads the shared start state through the same chunk index, then sends the damaged blob. An
// accepted blob must give the row's expected values and exactly four automation calls, for
// parameters 0 to 3 in order, each with a finite value. A refused blob must keep the start values
// and send no automation call.
TEST_P (WindowsVst2DamagedChunk, ChangesEverythingOrNothing)
{
    const auto& [row, index] = GetParam();

    ASSERT_NO_FATAL_FAILURE (open());
    auto start = prismora::damaged::startState();
    ASSERT_EQ (dispatch (effSetChunk, index, (std::intptr_t) start.size(), start.data()), 0);

    // The plug-in receives a heap buffer of exactly the blob's size, separate from the shared row
    // data.
    auto blob = std::make_unique<unsigned char[]> (row.blob.size());
    std::memcpy (blob.get(), row.blob.data(), row.blob.size());
    const auto size = (std::intptr_t) row.blob.size();

    calls.clear();
    // The answer must be 0 whether the blob is accepted or refused.
    EXPECT_EQ (withinLimit ([&] { return dispatch (effSetChunk, index, size, blob.get()); }, row.name), 0);

    const auto v = row.accepted ? row.expected : prismora::damaged::startValues;
    const float expected[] { v.enable, v.gain1, v.gain2, v.gain3 };

    for (std::int32_t p = 0; p < 4; ++p)
        EXPECT_FLOAT_EQ (getParameter (p), expected[p]) << "parameter " << p;

    std::vector<Call> automated;

    for (const auto& c : calls)
        if (c.opcode == audioMasterAutomate)
            automated.push_back (c);

    if (! row.accepted)
    {
        EXPECT_TRUE (automated.empty());
    }
    else
    {
        ASSERT_EQ (automated.size(), 4u);

        for (std::int32_t p = 0; p < 4; ++p)
        {
            EXPECT_EQ (automated[(size_t) p].index, p);
            EXPECT_TRUE (std::isfinite (automated[(size_t) p].opt)) << "parameter " << p;
        }
    }

    EXPECT_EQ (text (effGetEffectName), "Prismora");
}

namespace
{
    // Each shared row appears twice, first with index 0 (bank) and then with index 1 (program); n
    // rows give 2n cases.
    std::vector<DamagedChunk> damagedChunks()
    {
        std::vector<DamagedChunk> result;

        for (const auto& row : prismora::damaged::rows())
            for (const std::int32_t index : { 0, 1 })
                result.push_back ({ row, index });

        return result;
    }
}

INSTANTIATE_TEST_SUITE_P (SharedRows, WindowsVst2DamagedChunk, ::testing::ValuesIn (damagedChunks()),
                          [] (const auto& testCase)
                          {
                              // The _bank and _program suffixes keep the two cases of one row from
                              // sharing a name.
                              return testName (testCase.param.row.name) + (testCase.param.index == 0 ? "_bank" : "_program");
                          });

//==============================================================================
// Audio blocks from a careless or hostile host, as on Linux (the rows are
// shared): processed correctly, silenced or left untouched, and nothing
// written outside the host's buffers. Each runs in its own process.
class WindowsVst2ProcessCall : public WindowsVst2Module,
                               public ::testing::WithParamInterface<std::tuple<prismora::vst2process::Row, bool>> {};

// Wraps the record for the shared runner, which drives the row in double or single precision as
// the second parameter says.
TEST_P (WindowsVst2ProcessCall, WritesOnlyWhatTheHostGaveAndKeepsWorking)
{
    const auto& [row, doublePrecision] = GetParam();

    ASSERT_NO_FATAL_FAILURE (open());
    const prismora::vst2record::Record plugin { effect };

    if (doublePrecision)
        prismora::vst2process::run<double> (row, plugin);
    else
        prismora::vst2process::run<float> (row, plugin);
}

// Every row runs with both precision flags; the test name joins the row name and precisionName of
// the flag with an underscore.
INSTANTIATE_TEST_SUITE_P (Rows, WindowsVst2ProcessCall,
                          ::testing::Combine (::testing::ValuesIn (prismora::vst2process::rows()), ::testing::Values (false, true)),
                          [] (const auto& testCase)
                          {
                              return std::string (std::get<0> (testCase.param).name) + "_"
                                       + prismora::vst2process::precisionName (std::get<1> (testCase.param));
                          });

//==============================================================================
// Parameter values from the host, as on Linux: a non-finite value keeps the
// parameter's value, finite ones keep today's answers.
class WindowsVst2ParameterValue : public WindowsVst2Module,
                                  public ::testing::WithParamInterface<prismora::vst2params::Row> {};

// Runs the shared row, then fails on every automation call recorded, since no row expects the
// instance to notify the host.
TEST_P (WindowsVst2ParameterValue, OnlyFiniteValuesReachTheInstance)
{
    ASSERT_NO_FATAL_FAILURE (open());
    // The log is cleared after open, so only calls made during the row are counted.
    calls.clear();
    prismora::vst2params::run (GetParam(), prismora::vst2record::Record { effect });

    for (const auto& c : calls)
        if (c.opcode == audioMasterAutomate)
            ADD_FAILURE() << "automation of parameter " << c.index << " with " << c.opt;
}

INSTANTIATE_TEST_SUITE_P (Rows, WindowsVst2ParameterValue, ::testing::ValuesIn (prismora::vst2params::rows()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
