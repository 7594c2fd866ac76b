// The VST2 entry point of the built Prismora.so as a host meets it: the one
// question it asks, the effect record it hands back, failures, and the
// parameter callbacks with what they report back to the host.

#include "ExpectedIdentity.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace prismora::vst2test;
namespace expected = prismora::test::expected;

namespace
{
    // Copies sizeof (T) bytes from a raw byte offset into the record with memcpy, so a field is
    // read where the test says it lies, whatever the struct declares and however the offset is
    // aligned.
    template <typename T>
    T readAt (const Vst2::AEffect* record, size_t offset)
    {
        T value;
        std::memcpy (&value, reinterpret_cast<const unsigned char*> (record) + offset, sizeof (T));
        return value;
    }

    // Any width other than 8 reads 4 bytes, widened to 64 bits, so every table row compares as
    // uint64; a float field holding 0.0f reads as 0.
    std::uint64_t readUnsigned (const Vst2::AEffect* record, size_t offset, size_t width)
    {
        return width == 8 ? readAt<std::uint64_t> (record, offset) : readAt<std::uint32_t> (record, offset);
    }

    // Creating an instance must send the host exactly one call: the version question, with a null
    // effect and every other argument zero. The ASSERT on the count returns before calls[0] is
    // read from an empty list.
    void expectSingleVersionQuestion (const std::vector<HostCall>& calls)
    {
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].effect, nullptr);
        EXPECT_EQ (calls[0].opcode, audioMasterVersion);
        EXPECT_EQ (calls[0].index, 0);
        EXPECT_EQ (calls[0].value, 0);
        EXPECT_EQ (calls[0].ptr, nullptr);
        EXPECT_EQ (calls[0].opt, 0.0f);
    }
}

TEST (Vst2Entry, HostWithoutVersionGetsNoEffectAndNoProcessorIsBuilt)
{
    auto& module = Module::get();
    auto& host = RecordingHost::get();
    // Counted before the refused load, so the test can show that no processor was constructed for
    // it.
    const int constructedBefore = module.constructed();

    host.clear();
    // An answer of 0 is a refusal, so create must hand back null.
    host.versionAnswer = 0;
    EXPECT_EQ (module.create(), nullptr);
    // Restored before the checks below; a failing EXPECT does not leave the test, so later loads
    // in this process always meet a consenting host.
    host.versionAnswer = 2400;

    expectSingleVersionQuestion (host.calls());
    EXPECT_EQ (module.constructed(), constructedBefore);

    // Nothing was left in a state that stops the next load.
    Effect fx;
    EXPECT_NE (fx.effect, nullptr);
}

TEST (Vst2Entry, AnyNonZeroVersionCountsAsConsent)
{
    // Every non-zero answer must yield an effect, the negative -1 included.
    for (const Vst2::VstIntPtr answer : { 1, 2400, -1 })
    {
        RecordingHost::get().versionAnswer = answer;
        Effect fx;
        EXPECT_NE (fx.effect, nullptr) << answer;
    }

    // Put back after the loop, since the last answer tried was -1.
    RecordingHost::get().versionAnswer = 2400;
}

// The table reads the record as a 64-bit layout: 4-byte integers, 8-byte pointers, and padding
// words at 4 and 60 that must read zero.
TEST (Vst2Entry, RecordHoldsEveryFieldAtItsOffset)
{
    auto& host = RecordingHost::get();
    host.clear();

    Effect fx;
    const auto* record = fx.effect;
    ASSERT_NE (record, nullptr);

    expectSingleVersionQuestion (host.calls());

    // The first four bytes are compared as bytes, so the check holds apart from the integer read
    // of the same word in the table below.
    const unsigned char magicBytes[] { 0x50, 0x74, 0x73, 0x56 };
    EXPECT_EQ (std::memcmp (record, magicBytes, 4), 0);

    // The width picks readUnsigned's 4- or 8-byte read, and the name is printed with the offset on
    // a mismatch.
    struct Field { size_t offset, width; std::uint64_t expected; const char* name; };

    const Field fields[] {
        { 0,   4, 0x56737450, "magic" },
        { 4,   4, 0,          "gap after magic" },
        { 16,  8, 0,          "process" },
        { 40,  4, 1,          "numPrograms" },
        { 44,  4, 4,          "numParams" },
        { 48,  4, 2,          "numInputs" },
        { 52,  4, 2,          "numOutputs" },
        { 56,  4, 0x1231,     "flags" },
        { 60,  4, 0,          "gap after flags" },
        { 64,  8, 0,          "resvd1" },
        { 72,  8, 0,          "resvd2" },
        { 80,  4, 0,          "initialDelay" },
        { 84,  4, 0,          "realQualities" },
        { 88,  4, 0,          "offQualities" },
        { 92,  4, 0,          "ioRatio (0.0f)" },
        { 104, 8, 0,          "user" },
        { 112, 4, expected::pluginCode,  "uniqueID" },
        { 116, 4, expected::versionCode, "version" },
    };

    for (const auto& f : fields)
        EXPECT_EQ (readUnsigned (record, f.offset, f.width), f.expected) << f.name << " at " << f.offset;

    // These offsets hold callback pointers or the object pointer, whose values differ per build
    // and per instance, so only non-null is required.
    for (const size_t offset : { 8, 24, 32, 96, 120, 128 })
        EXPECT_NE (readAt<std::uint64_t> (record, offset), 0u) << "callback or object at " << offset;

    const auto* bytes = reinterpret_cast<const unsigned char*> (record);

    // Every byte from 136 up to 192 must be zero.
    for (size_t i = 136; i < 192; ++i)
        EXPECT_EQ (bytes[i], 0) << "future byte " << i;

    // effOpen refreshes the editor bit from the processor; it stays set.
    EXPECT_EQ (fx.dispatch (effOpen), 0);
    // After effOpen the flags word at 56 must still hold its value from creation.
    EXPECT_EQ (readAt<std::uint32_t> (record, 56), 0x1231u);
}

TEST (Vst2Entry, TwoLoadsAreTwoIndependentInstances)
{
    auto& module = Module::get();
    const int constructedBefore = module.constructed();
    const int destroyedBefore = module.destroyed();

    Effect a, b;
    ASSERT_NE (a.effect, nullptr);
    ASSERT_NE (b.effect, nullptr);
    EXPECT_NE (a.effect, b.effect);
    // Separate records alone are not enough: each must point to its own object.
    EXPECT_NE (a.effect->object, b.effect->object);
    EXPECT_EQ (module.constructed(), constructedBefore + 2);

    // Parameter 2 set on a only; b must still read 0, so the two do not share state.
    a.setParameter (2, 0.5f);
    EXPECT_EQ (a.getParameter (2), 0.5f);
    EXPECT_EQ (b.getParameter (2), 0.0f);

    // Closing one instance destroys exactly one processor.
    a.close();
    EXPECT_EQ (module.destroyed(), destroyedBefore + 1);

    // The second still runs after the first has gone.
    EXPECT_EQ (b.text (effGetEffectName), expected::name);
    // The first output sample of an impulse through b must match expectedResponse for 1.0.
    EXPECT_EQ (processImpulse<float> (b)[0], expectedResponse<float> ({ 1.0 }));

    b.close();
    EXPECT_EQ (module.destroyed(), destroyedBefore + 2);
}

TEST (Vst2Entry, RefusedUpdateThreadGivesNoEffect)
{
    auto& module = Module::get();
    auto& host = RecordingHost::get();
    const int constructedBefore = module.constructed();
    const int destroyedBefore = module.destroyed();

    host.clear();
    // Makes the next thread start fail once; create must return null after only the version
    // question, without constructing or destroying a processor.
    module.failThreadStarts (1);
    EXPECT_EQ (module.create(), nullptr);

    expectSingleVersionQuestion (host.calls());
    EXPECT_EQ (module.constructed(), constructedBefore);
    EXPECT_EQ (module.destroyed(), destroyedBefore);

    // The failure was the system's, once: the next load works.
    Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    EXPECT_EQ (fx.text (effGetEffectName), expected::name);
}

TEST (Vst2Parameters, HostSetsAndReadsNormalisedValues)
{
    Effect fx;

    struct Row { std::int32_t index; float set, expected; };

    // Each row is written and read back: 0.7 on the switch stays 0.7, 0.12345 on gain 2 reads
    // 0.123, and 1.5 on index 3 reads 1.0.
    const Row rows[] {
        { 0, 0.0f,     0.0f },
        { 0, 0.7f,     0.7f },      // the switch keeps the number as it comes
        { 1, 0.25f,    0.25f },
        { 2, 0.12345f, 0.123f },    // gains snap to the 0.001 grid
        { 3, 1.0f,     1.0f },
        { 3, 1.5f,     1.0f },
    };

    for (const auto& r : rows)
    {
        fx.setParameter (r.index, r.set);
        EXPECT_FLOAT_EQ (fx.getParameter (r.index), r.expected) << r.index << " <- " << r.set;
    }
}

TEST (Vst2Parameters, IndicesOutOfRangeChangeNothingAndReadZero)
{
    Effect fx;
    fx.setParameter (1, 0.5f);

    // 4 and 5 lie past the four parameters; -1 and the most negative int32 test negative indices.
    // Each write must be ignored and each read must give 0.
    for (const std::int32_t index : { 4, 5, -1, (std::int32_t) 0x80000000 })
    {
        fx.setParameter (index, 0.9f);
        EXPECT_EQ (fx.getParameter (index), 0.0f) << index;
    }

    // Index 0 was never set and reads 1.0; 1 keeps its 0.5, and 2 and 3 read 0, so no stray write
    // landed.
    EXPECT_EQ (fx.getParameter (0), 1.0f);
    EXPECT_EQ (fx.getParameter (1), 0.5f);
    EXPECT_EQ (fx.getParameter (2), 0.0f);
    EXPECT_EQ (fx.getParameter (3), 0.0f);
}

TEST (Vst2Parameters, HostChangesAreNotReportedBack)
{
    auto& host = RecordingHost::get();
    Effect fx;
    // Cleared after construction, so the version question of the load is not counted.
    host.clear();

    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 0.3f);
    char text[] = "0.75";
    // Text-to-parameter returns 1 and sets index 3 to 0.75, yet must not call back into the host
    // either.
    EXPECT_EQ (fx.dispatch (effString2Parameter, 3, 0, text), 1);
    EXPECT_FLOAT_EQ (fx.getParameter (3), 0.75f);

    EXPECT_TRUE (host.calls (audioMasterAutomate).empty());
    EXPECT_TRUE (host.calls (audioMasterBeginEdit).empty());
    EXPECT_TRUE (host.calls (audioMasterEndEdit).empty());
}

TEST (Vst2Parameters, RestoredStateReportsFourAutomationsBeforeReturning)
{
    auto& host = RecordingHost::get();
    Effect fx;
    host.clear();

    // The third value is written in double precision; read as float it must still equal 0.3 under
    // FLOAT_EQ.
    auto blob = stateBlob ("<MYPLUGINSETTINGS kvEnable=\"0\" kvParam1=\"0.5\" kvParam2=\"0.300000011920929\" kvParam3=\"1.0\"/>");
    EXPECT_EQ (fx.dispatch (effSetChunk, 0, (std::intptr_t) blob.size(), blob.data()), 0);

    // Four automations in index order, each made on this thread, so all are reported before
    // effSetChunk returns.
    const auto automations = host.calls (audioMasterAutomate);
    const float expected[] { 0.0f, 0.5f, 0.3f, 1.0f };
    ASSERT_EQ (automations.size(), 4u);

    for (std::int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (automations[(size_t) i].effect, fx.effect);
        EXPECT_EQ (automations[(size_t) i].index, i);
        EXPECT_FLOAT_EQ (automations[(size_t) i].opt, expected[i]);
        EXPECT_EQ (automations[(size_t) i].thread, std::this_thread::get_id());
        EXPECT_FLOAT_EQ (fx.getParameter (i), expected[i]);
    }

    // State restores are not gestures.
    EXPECT_TRUE (host.calls (audioMasterBeginEdit).empty());
}
