// Host calls a careful host never makes, through the built Prismora.so:
// null pointers where the interface expects one, indices out of range, and
// damaged state chunks. Each answers safely and leaves the instance as it was.
// Every row runs in its own test process, so one crash cannot hide another.

#include "DamagedStates.h"
#include "TimeLimit.h"
#include "Vst2NullPointerRows.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace prismora::vst2test;
namespace damaged = prismora::damaged;
namespace vst2null = prismora::vst2null;

namespace
{
    constexpr auto hangLimit = std::chrono::seconds (10);

    // A host call on a thread of its own; a hang ends this test process.
    std::intptr_t withinLimit (std::function<std::intptr_t()> call, const std::string& what)
    {
        return prismora::test::answerWithinOrExit (hangLimit, std::move (call), what);
    }

    // Everything a host can read back from an instance without changing it.
    struct Observed
    {
        std::array<float, 4> parameters;
        std::vector<unsigned char> state;
        std::int32_t inputs, outputs;

        bool operator== (const Observed& o) const
        {
            return parameters == o.parameters && state == o.state && inputs == o.inputs && outputs == o.outputs;
        }
    };

    Observed observe (Effect& fx)
    {
        Observed o {};

        for (std::int32_t i = 0; i < 4; ++i)
            o.parameters[(size_t) i] = fx.getParameter (i);

        void* data = nullptr;
        const auto size = fx.dispatch (effGetChunk, 0, 0, &data);

        if (data != nullptr && size > 0)
            o.state.assign (static_cast<unsigned char*> (data), static_cast<unsigned char*> (data) + size);

        Vst2::VstSpeakerArrangement* in = nullptr;
        Vst2::VstSpeakerArrangement* out = nullptr;

        if (fx.dispatch (effGetSpeakerArrangement, 0, (std::intptr_t) &in, &out) == 1 && in != nullptr && out != nullptr)
        {
            o.inputs = in->numChannels;
            o.outputs = out->numChannels;
        }

        return o;
    }

    std::string rowName (const char* name)
    {
        std::string result;

        for (const char* c = name; *c != 0; ++c)
            result += std::isalnum ((unsigned char) *c) ? *c : '_';

        return result;
    }

    void setValues (Effect& fx, const damaged::Values& v)
    {
        fx.setParameter (0, v.enable);
        fx.setParameter (1, v.gain1);
        fx.setParameter (2, v.gain2);
        fx.setParameter (3, v.gain3);
    }
}

// Test names tell the rows apart; gtest's byte dump would only lengthen them.
namespace prismora::vst2null
{
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }
}

//==============================================================================
class Vst2NullPointer : public ::testing::TestWithParam<vst2null::Row> {};

TEST_P (Vst2NullPointer, AnswersZeroAndChangesNothing)
{
    const auto& row = GetParam();
    auto& host = RecordingHost::get();

    Effect fx;
    fx.dispatch (effOpen);
    setValues (fx, damaged::startValues);
    const auto before = observe (fx);

    // A buffer handed over on the other side of the call must stay as it was.
    std::array<unsigned char, 256> given;
    given.fill (0xAA);

    auto value = row.value;
    void* ptr = nullptr;

    if (row.pointers == vst2null::Pointers::valueOnly)  value = (std::intptr_t) given.data();
    if (row.pointers == vst2null::Pointers::ptrOnly)    { value = 0; ptr = given.data(); }

    host.clear();
    EXPECT_EQ (fx.dispatch (row.opcode, row.index, value, ptr, row.opt), 0);
    EXPECT_TRUE (host.calls().empty()) << host.calls().front().opcode;

    for (const auto b : given)
        ASSERT_EQ (b, 0xAA) << "written through the pointer that was given";

    EXPECT_TRUE (observe (fx) == before);
    EXPECT_EQ (fx.text (effGetEffectName), "Prismora");
}

INSTANTIATE_TEST_SUITE_P (Rows, Vst2NullPointer, ::testing::ValuesIn (vst2null::rows()),
                          [] (const auto& testCase) { return rowName (testCase.param.name); });

// Older hosts look the entry up by the name "main": it must reach the same front.
TEST (Vst2NullPointerEntry, TheOlderEntryNameGivesTheSameAnswers)
{
    auto& module = Module::get();
    const auto olderMain = module.hook<Module::Main> ("main");
    ASSERT_NE (olderMain, nullptr);

    auto* effect = olderMain (&RecordingHost::callback);
    ASSERT_NE (effect, nullptr);

    for (const auto opcode : { effCanDo, effGetChunk, effEditGetRect, effGetInputProperties })
        EXPECT_EQ (effect->dispatcher (effect, opcode, 0, 0, nullptr, 0.0f), 0) << opcode;

    EXPECT_EQ (effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

//==============================================================================
// A null pointer is a valid request where the interface says so; these keep
// their answers (the existing dispatcher tests pin the rest).
TEST (Vst2NullPointerAllowed, OneSideOfASpeakerArrangementMayBeLeftOut)
{
    Effect fx;
    Vst2::VstSpeakerArrangement stereo {};
    stereo.type = 1;
    stereo.numChannels = 2;
    Vst2::VstSpeakerArrangement mono {};
    mono.type = 0;
    mono.numChannels = 1;

    EXPECT_EQ (fx.dispatch (effSetSpeakerArrangement, 0, (std::intptr_t) &stereo, nullptr), 1);
    EXPECT_EQ (fx.dispatch (effSetSpeakerArrangement, 0, 0, &stereo), 1);

    // Mono on one side alone does not match the other side: refused, unchanged.
    EXPECT_EQ (fx.dispatch (effSetSpeakerArrangement, 0, (std::intptr_t) &mono, nullptr), 0);
    EXPECT_EQ (observe (fx).inputs, 2);
}

//==============================================================================
TEST (Vst2OutOfRange, PinPropertiesOfAMissingChannelLeaveTheHostsRecord)
{
    Effect fx;

    for (const auto opcode : { effGetInputProperties, effGetOutputProperties })
    {
        for (const std::int32_t index : { 2, 64, -1, (std::int32_t) 0x80000000 })
        {
            Vst2::VstPinProperties pin;
            std::memset (&pin, 0xAA, sizeof (pin));
            EXPECT_EQ (fx.dispatch (opcode, index, 0, &pin), 0) << opcode << " " << index;

            const auto* bytes = reinterpret_cast<const unsigned char*> (&pin);

            for (size_t i = 0; i < sizeof (pin); ++i)
                ASSERT_EQ (bytes[i], 0xAA) << opcode << " " << index << " byte " << i;
        }
    }

    // A channel that exists is still described in full.
    Vst2::VstPinProperties pin;
    std::memset (&pin, 0xAA, sizeof (pin));
    EXPECT_EQ (fx.dispatch (effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_EQ (std::string (pin.label), "Output R");
    EXPECT_EQ (pin.flags, 5);
}

TEST (Vst2OutOfRange, ParameterTextByValueTakesTheWholeIndex)
{
    Effect fx;
    fx.setParameter (1, 0.25f);

    // Indices whose low 32 bits name a parameter, but which are none.
    for (const auto value : { (std::intptr_t) 0x100000001ll, (std::intptr_t) 0xFFFFFFFF00000000ll,
                              (std::intptr_t) -1, (std::intptr_t) 0x7FFFFFFF })
    {
        std::array<char, 64> buffer;
        buffer.fill ('\x55');
        EXPECT_EQ (fx.dispatch (effVendorSpecific, 7, value, buffer.data(), 0.5f), 0) << value;
        EXPECT_EQ (buffer[0], '\x55') << value;
    }

    std::array<char, 64> buffer {};
    EXPECT_EQ (fx.dispatch (effVendorSpecific, 7, 1, buffer.data(), 0.5f), 0xBEEF);
    EXPECT_EQ (std::string (buffer.data()), "0.50");
}

//==============================================================================
struct DamagedChunk
{
    damaged::Row row;
    std::int32_t index;   // 0: bank, 1: program
};

void PrintTo (const DamagedChunk& c, std::ostream* os) { *os << c.row.name << (c.index == 0 ? ", bank" : ", program"); }

class Vst2DamagedChunk : public ::testing::TestWithParam<DamagedChunk> {};

TEST_P (Vst2DamagedChunk, ChangesEverythingOrNothing)
{
    const auto& [row, index] = GetParam();
    auto& host = RecordingHost::get();

    Effect fx;
    fx.dispatch (effOpen);

    auto start = damaged::startState();
    ASSERT_EQ (fx.dispatch (effSetChunk, index, (std::intptr_t) start.size(), start.data()), 0);

    // The host keeps its bytes; the plug-in reads a copy that ends where the host says.
    auto blob = std::make_unique<unsigned char[]> (row.blob.size());
    std::memcpy (blob.get(), row.blob.data(), row.blob.size());

    host.clear();
    const auto size = (std::intptr_t) row.blob.size();
    EXPECT_EQ (withinLimit ([&] { return fx.dispatch (effSetChunk, index, size, blob.get()); }, row.name), 0);

    const auto v = row.accepted ? row.expected : damaged::startValues;
    const float expected[] { v.enable, v.gain1, v.gain2, v.gain3 };

    for (std::int32_t p = 0; p < 4; ++p)
        EXPECT_FLOAT_EQ (fx.getParameter (p), expected[p]) << "parameter " << p;

    // The host hears of all four, in order, or of none; never of a value
    // that is not a number or infinite.
    const auto automated = host.calls (audioMasterAutomate);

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

    // Still a working instance, whose state reads back as it now stands.
    EXPECT_EQ (fx.text (effGetEffectName), "Prismora");
    auto saved = observe (fx).state;
    Effect other;
    ASSERT_EQ (other.dispatch (effSetChunk, 0, (std::intptr_t) saved.size(), saved.data()), 0);

    // The switch is saved as on or off.
    EXPECT_EQ (other.getParameter (0), fx.getParameter (0) >= 0.5f ? 1.0f : 0.0f);

    for (std::int32_t p = 1; p < 4; ++p)
        EXPECT_EQ (other.getParameter (p), fx.getParameter (p)) << "parameter " << p;
}

namespace
{
    std::vector<DamagedChunk> damagedChunks()
    {
        std::vector<DamagedChunk> result;

        for (const auto& row : damaged::rows())
            for (const std::int32_t index : { 0, 1 })
                result.push_back ({ row, index });

        return result;
    }
}

INSTANTIATE_TEST_SUITE_P (SharedRows, Vst2DamagedChunk, ::testing::ValuesIn (damagedChunks()),
                          [] (const auto& testCase)
                          {
                              return rowName (testCase.param.row.name) + (testCase.param.index == 0 ? "_bank" : "_program");
                          });
