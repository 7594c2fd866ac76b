// Instances of the AAX build made through the procedures registration hands
// the host: audio through the native process procedure, and the editor.

#include "AaxRecordingHost.h"
#include "DamagedStates.h"
#include "NoNewerVersionServer.h"
#include "TimeLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace prismora::test::aax;
using prismora::test::NoNewerVersionServer;

namespace
{
    // Controller handed to the processing object's initialise. It always reports 48 kHz, plus the
    // stem formats held in its public fields. The refused-format test changes output after
    // construction and before the fields are reset, and then expects prepared to read 0.
    class RecordingController final : public Controller
    {
    public:
        RecordingController (StemFormat in, StemFormat out) : input (in), output (out) {}

        Result getSampleRate (double* rate) override         { *rate = 48000.0; return results::success; }
        Result getInputStemFormat (StemFormat* f) override   { *f = input;  return results::success; }
        Result getOutputStemFormat (StemFormat* f) override  { *f = output; return results::success; }

        StemFormat input, output;
    };

    // The processor's saved state with the switch on and the three gains.
    std::vector<char> stateWithGains (double low, double mid, double high)
    {
        // std::to_string prints six decimals, so a gain of 0.25 is written as "0.250000". The
        // processor's own saved form is shorter; compare the round-trip test's search for "0.125".
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<MYPLUGINSETTINGS kvEnable=\"1\" kvParam1=\""
                              + std::to_string (low) + "\" kvParam2=\"" + std::to_string (mid)
                              + "\" kvParam3=\"" + std::to_string (high) + "\"/>";
        // Eight placeholder bytes for the header, overwritten below with the magic word and the
        // length. The length counts the XML plus its terminating NUL, so a 100-character XML gives
        // a length of 101.
        std::string blob (8, '\0');
        const std::uint32_t magic = 0x21324356, length = (std::uint32_t) xml.size() + 1;
        std::memcpy (&blob[0], &magic, 4);          // the test machine is little-endian
        std::memcpy (&blob[4], &length, 4);
        blob += xml;
        // This NUL is the byte the length field counts beyond the XML text.
        blob.push_back ('\0');
        return { blob.begin(), blob.end() };
    }

    // The enhancer worked out independently: three cascaded two-point
    // averages, each band's difference weighted, times four, added back.
    struct ReferenceChannel
    {
        // Previous input, previous first average and previous second average. All start at zero,
        // matching a freshly created processor's history.
        double x1 = 0, s1 = 0, s2 = 0;

        // Example, an impulse of 1 with all gains 1: a1 = 0.5, a2 = 0.25, a3 = 0.125, so y = 0.5*4
        // + 1 + 0.25*4 + 0.125*4 = 4.5. The history updates after each average keep the three
        // stages one sample apart. Without them the result would lose its history.
        float next (float in, double low, double mid, double high)
        {
            const double x = in;
            const double a1 = (x + x1) * 0.5;   x1 = x;
            const double a2 = (a1 + s1) * 0.5;  s1 = a1;
            const double a3 = (a2 + s2) * 0.5;  s2 = a2;
            double y = ((x - a1) * high) * 4.0 + x;
            y = y + ((a1 - a2) * mid) * 4.0;
            y = y + ((a2 - a3) * low) * 4.0;
            return (float) y;
        }
    };

    // Deterministic in channel and absolute sample index. run can regenerate the input, and the
    // check can recompute it from first + i. Adding the channel shifts the phase and the
    // frequency, so the channels differ. The magnitude stays at or below 0.75.
    float testSignal (int channel, int i)
    {
        return (float) (0.5 * std::sin (0.37 * i + channel) + 0.25 * std::cos (1.9 * i * (channel + 1)));
    }

    // One host-side instance: the object, its context and the buffers.
    struct Instance
    {
        // Looks up the creation procedure registration handed the host. object stays null if that
        // procedure or its call gives nothing, and every test asserts it is non-null. The process
        // procedure comes from the first component; at(0) throws if there is none.
        Instance (Module& module, RecordingEffect& effect, StemFormat stem)
            : controller (stem, stem), channels ((int) stems::channelCount (stem))
        {
            auto create = reinterpret_cast<CreateProcessingObjectProc> (effect.procedure (procIds::createProcessingObject));
            object = create != nullptr ? create() : nullptr;
            process = effect.components.at (0)->process;
            (void) module;

            // On this early return the buffers and the context stay empty, so run must not be
            // called for such an instance.
            if (object == nullptr)
                return;

            // The object is initialised with the controller before any field is reset, because
            // initialiseFields relies on it.
            object->initialise (&controller);

            // Each channel gets 1024 samples, which caps the numSamples that run may be given.
            for (int ch = 0; ch < channels; ++ch)
            {
                inputs.emplace_back (1024);
                outputs.emplace_back (1024);
            }

            // The context points at these pointer arrays, which point into the channel vectors.
            // Neither may be resized after this.
            for (int ch = 0; ch < channels; ++ch)
            {
                inPointers.push_back (inputs[(size_t) ch].data());
                outPointers.push_back (outputs[(size_t) ch].data());
            }

            // The context stores addresses of this Instance's own members, so an Instance must
            // stay where it was built. A copy would still point into the original.
            context.audioIn = inPointers.data();
            context.audioOut = outPointers.data();
            context.bufferLength = &length;
            context.bypass = &bypass;
            context.instance = instanceBlock;
            context.prepared = &prepared;
            context.meters = meterBlock;
            context.sideChain = sideChainBlock;
        }

        // Releases only an object still held. The GUI test releases the object itself and nulls
        // the pointer, so it is not released twice.
        ~Instance()
        {
            if (object != nullptr)
            {
                object->uninitialise();
                object->release();
            }
        }

        // The prepared reset writes 1 for an accepted format and 0 for a refused one, and the
        // tests check both. It starts at -1, so an untouched value shows. The four results are
        // combined with |=, and callers compare the combination with success.
        Result initialiseFields()
        {
            Result r = object->resetFieldData (fields::instance, instanceBlock, sizeof (instanceBlock));
            r |= object->resetFieldData (fields::prepared, &prepared, sizeof (prepared));
            r |= object->resetFieldData (fields::meters, meterBlock, sizeof (meterBlock));
            r |= object->resetFieldData (fields::sideChain, sideChainBlock, sizeof (sideChainBlock));
            return r;
        }

        // Outputs are preset to 123, a value the processor never yields for this input. Any sample
        // the process procedure leaves unwritten therefore fails the checks.
        void run (int numSamples, int firstSample)
        {
            length = numSamples;

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                {
                    inputs[(size_t) ch][(size_t) i] = testSignal (ch, firstSample + i);
                    outputs[(size_t) ch][(size_t) i] = 123.0f;
                }

            // The process procedure takes a begin/end range of context pointers. Here the range
            // holds one instance.
            AlgorithmContext* const contexts[] { &context };
            process (contexts, contexts + 1);
        }

        RecordingController controller;
        int channels;
        ProcessingObject* object = nullptr;
        NativeProcessProc process = nullptr;

        std::vector<std::vector<float>> inputs, outputs;
        std::vector<float*> inPointers, outPointers;
        std::int32_t length = 0, bypass = 0, prepared = -1;
        // Each block is 8 bytes and zeroed. initialiseFields passes sizeof of each block as its
        // size.
        alignas (8) unsigned char instanceBlock[8] {}, meterBlock[8] {}, sideChainBlock[8] {};
        AlgorithmContext context {};
    };

    class AaxInstances : public ::testing::Test
    {
    protected:
        // Order matters: the module must be loaded before anything else. The update check goes to
        // a local server that offers no newer version. Thread starts are set to succeed again,
        // because an earlier test may have made them fail. Only then is the plugin registered.
        void SetUp() override
        {
            ASSERT_TRUE (module.isLoaded()) << module.loadError();
            module.setUpdateAddress (server.updateAddress().c_str());
            module.failThreadStarts (0);

            Unknown* definition = nullptr;
            ASSERT_EQ (module.registerPlugin (&host, &definition), results::success);
            // The first registered effect is the one whose procedures every test uses.
            effect = host.collection.effects.at (0).get();
        }

        // One module shared across tests. Settings such as failThreadStarts persist until SetUp
        // resets them.
        Module& module = Module::get();
        NoNewerVersionServer server;
        RecordingHost host;
        RecordingEffect* effect = nullptr;
    };

    struct AudioCase
    {
        // Used as the test name suffix through the lambda given at instantiation.
        const char* name;
        StemFormat stem;
        bool bypassed;
    };

    class AaxAudio : public AaxInstances, public ::testing::WithParamInterface<AudioCase> {};

    // The four values as the processing object saves them: the switch as 1
    // or 0, the gains in the double form.
    prismora::damaged::Values savedValues (ProcessingObject& object)
    {
        // Asks for the size, then copies exactly that many bytes. It skips the 8-byte header, so
        // the text keeps its trailing NUL.
        std::uint32_t size = 0;
        EXPECT_EQ (object.getStateSize (&size), results::success);
        std::vector<char> saved (size);
        EXPECT_EQ (object.getState (saved.data(), size), results::success);
        const std::string text (saved.begin() + 8, saved.end());

        const auto number = [&] (const std::string& name)
        {
            // The leading space keeps a name from matching the tail of a longer attribute name.
            // The value starts name.size() + 3 characters after the match: the space, the '=' and
            // the '"'.
            const auto at = text.find (" " + name + "=\"");
            EXPECT_NE (at, std::string::npos) << name << " in " << text;
            // A missing attribute has already been reported by EXPECT_NE. -1 is returned only so
            // parsing doesn't run from npos.
            return at == std::string::npos ? -1.0f : (float) std::strtod (text.c_str() + at + name.size() + 3, nullptr);
        };

        return { number ("kvEnable"), number ("kvParam1"), number ("kvParam2"), number ("kvParam3") };
    }

    // Gains are held on the 0.001 grid; the switch is saved as on or off.
    void expectSaved (ProcessingObject& object, const prismora::damaged::Values& expected)
    {
        // Rounds to thousandths. For example, 0.1254 and 0.125 both give 125 and compare equal.
        const auto onGrid = [] (float gain) { return std::round (gain * 1000.0f); };
        const auto saved = savedValues (object);
        // An expected switch value at or above 0.5 counts as on.
        EXPECT_EQ (saved.enable, expected.enable >= 0.5f ? 1.0f : 0.0f);
        EXPECT_EQ (onGrid (saved.gain1), onGrid (expected.gain1));
        EXPECT_EQ (onGrid (saved.gain2), onGrid (expected.gain2));
        EXPECT_EQ (onGrid (saved.gain3), onGrid (expected.gain3));
    }
}

TEST_P (AaxAudio, BlocksRunThroughTheProcessor)
{
    const auto& c = GetParam();
    Instance instance (module, *effect, c.stem);
    ASSERT_NE (instance.object, nullptr);
    // With one processing object alive the module reports 1. The GUI test shows how this count
    // changes.
    EXPECT_EQ (module.canUnloadNow (&host), 1);

    const double low = 0.25, mid = 0.5, high = 0.75;
    const auto state = stateWithGains (low, mid, high);
    // The state is set before the fields are reset, so processing starts with these gains and the
    // switch on.
    ASSERT_EQ (instance.object->setState (state.data(), (std::uint32_t) state.size()), results::success);

    ASSERT_EQ (instance.initialiseFields(), results::success);
    // 1 here: mono-to-mono and stereo-to-stereo are accepted formats.
    EXPECT_EQ (instance.prepared, 1);
    // The context holds bypass's address, so the next process call sees this value.
    instance.bypass = c.bypassed ? 1 : 0;

    // One independent history per channel, because the processor keeps channels apart.
    std::vector<ReferenceChannel> reference ((size_t) instance.channels);
    int first = 0;

    // Two blocks, so the enhancer's history has to carry across.
    for (int block : { 64, 37 })
    {
        // 64 samples, then 37. first advances by the block length, so both the input and the
        // reference continue from the same absolute index.
        instance.run (block, first);

        for (int ch = 0; ch < instance.channels; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float in = testSignal (ch, first + i);
                // When bypassed, the expected output is the input itself, and the reference
                // history is not advanced.
                const float expected = c.bypassed ? in : reference[(size_t) ch].next (in, low, mid, high);
                // The processor holds its gains as floats: close, not bit-equal.
                ASSERT_NEAR (instance.outputs[(size_t) ch][(size_t) i], expected, 1.0e-6) << "channel " << ch << " sample " << first + i;
            }

        first += block;
    }
}

// Mono and stereo, each processed and bypassed, named by AudioCase::name.
INSTANTIATE_TEST_SUITE_P (Configurations, AaxAudio, ::testing::Values (
    AudioCase { "Mono",           stems::mono,   false },
    AudioCase { "Stereo",         stems::stereo, false },
    AudioCase { "MonoBypassed",   stems::mono,   true },
    AudioCase { "StereoBypassed", stems::stereo, true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (AaxInstances, AFormatTheProcessorRefusesIsNeverProcessed)
{
    // Stereo in to mono out is no configuration of ours: outputs stay silent.
    Instance instance (module, *effect, stems::stereo);
    ASSERT_NE (instance.object, nullptr);
    // The input stays stereo while the controller now reports mono output. That pairing is read
    // when the fields are reset.
    instance.controller.output = stems::mono;

    ASSERT_EQ (instance.initialiseFields(), results::success);
    EXPECT_EQ (instance.prepared, 0);

    // The outputs were preset to 123, so the zeros checked below must have been written by the
    // process procedure.
    instance.run (32, 0);

    for (const auto& channel : instance.outputs)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (channel[(size_t) i], 0.0f);
}

TEST_F (AaxInstances, StateRoundTripsThroughTheProcessingObject)
{
    Instance instance (module, *effect, stems::stereo);
    ASSERT_NE (instance.object, nullptr);

    // 0.125, 0.5 and 1.0 are exact in float, so the saved text can be matched literally.
    const auto state = stateWithGains (0.125, 0.5, 1.0);
    ASSERT_EQ (instance.object->setState (state.data(), (std::uint32_t) state.size()), results::success);

    std::uint32_t size = 0;
    ASSERT_EQ (instance.object->getStateSize (&size), results::success);
    std::vector<char> saved (size);
    ASSERT_EQ (instance.object->getState (saved.data(), size), results::success);

    const std::string text (saved.begin() + 8, saved.end());
    // A match shows the saved form drops the trailing zeros that std::to_string wrote.
    EXPECT_NE (text.find ("kvParam1=\"0.125\""), std::string::npos) << text;
    EXPECT_NE (text.find ("kvParam3=\"1"), std::string::npos) << text;
    // A buffer one byte short of the reported size must be refused.
    EXPECT_NE (instance.object->getState (saved.data(), size - 1), results::success);
}

// A host saves with a size call, then a copy call. Gains that move in between
// (as under automation; here through a state call) lengthen the text: the
// copy call still hands out the bytes whose size was reported, once, and a
// buffer too small for them leaves them for the next try.
TEST_F (AaxInstances, TheCopyCallHandsOutWhatTheSizeCallMeasured)
{
    Instance instance (module, *effect, stems::stereo);
    ASSERT_NE (instance.object, nullptr);
    auto& object = *instance.object;

    const auto before = stateWithGains (0.5, 0.5, 0.5);
    const auto after = stateWithGains (0.3, 0.3, 0.3);
    // The size call below measures this 0.5 state, before the gains move.
    ASSERT_EQ (object.setState (before.data(), (std::uint32_t) before.size()), results::success);

    std::uint32_t size = 0;
    ASSERT_EQ (object.getStateSize (&size), results::success);
    ASSERT_EQ (object.setState (after.data(), (std::uint32_t) after.size()), results::success);

    // Sixteen guard bytes of 0x55 beyond the reported size show whether getState writes past it.
    std::vector<char> saved (size + 16, '\x55');
    // One byte short is refused with nullObject and leaves the measured bytes for the next try.
    EXPECT_EQ (object.getState (saved.data(), size - 1), results::nullObject);
    ASSERT_EQ (object.getState (saved.data(), size), results::success);
    EXPECT_EQ (std::string (saved.begin() + (long) size, saved.end()), std::string (16, '\x55'));

    // Drops the 8-byte header and the trailing NUL.
    const std::string text (saved.begin() + 8, saved.begin() + (long) size - 1);
    // The copy holds the 0.5 gains measured by the size call, not the 0.3 set afterwards.
    EXPECT_NE (text.find (R"(kvParam1="0.5" kvParam2="0.5" kvParam3="0.5")"), std::string::npos) << text;

    // Taken once: the state is now longer than the buffer.
    EXPECT_EQ (object.getState (saved.data(), size), results::nullObject);

    // Feeding the copied bytes back restores the measured state: switch on, all gains 0.5.
    ASSERT_EQ (object.setState (saved.data(), size), results::success);
    expectSaved (object, { 1.0f, 0.5f, 0.5f, 0.5f });
}

// The shared damaged states through the host's state call, each in bounded
// time, and the calls a host may get wrong: no data, no bytes, a few bytes.
TEST_F (AaxInstances, DamagedStatesAreAppliedWholeOrNotAtAll)
{
    using namespace prismora::damaged;

    // Held by unique_ptr so that an instance stuck in a call can be released and leaked, with a
    // fresh one taking its place.
    auto instance = std::make_unique<Instance> (module, *effect, stems::stereo);
    ASSERT_NE (instance->object, nullptr);

    const auto start = startState();
    // "no data" passes a null pointer with a nonzero size. The last size is 2147483648, one past
    // the largest int, held as uint32.
    const std::vector<std::pair<std::string, std::uint32_t>> oddCalls {
        { "no data", 125 }, { "no bytes", 0 }, { "three bytes", 3 }, { "eight bytes", 8 },
        { "size beyond any blob", (std::uint32_t) std::numeric_limits<int>::max() + 1u },
    };

    for (const auto& [name, size] : oddCalls)
    {
        SCOPED_TRACE (name);
        // Every case starts from the same state, so expectSaved can check it is untouched.
        ASSERT_EQ (instance->object->setState (start.data(), (std::uint32_t) start.size()), results::success);
        const auto result = instance->object->setState (name == "no data" ? nullptr : start.data(), size);

        // A null pointer and the oversized length are refused with nullObject. 0, 3 and 8 bytes
        // report success but, per expectSaved, change nothing.
        if (name == "no data" || name == "size beyond any blob")
            EXPECT_EQ (result, results::nullObject);
        else
            EXPECT_EQ (result, results::success);

        expectSaved (*instance->object, startValues);
    }

    // Rows come from the shared damaged-state table. Each row carries its name, its blob, whether
    // it is accepted and the values it should give.
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.name);
        ASSERT_EQ (instance->object->setState (start.data(), (std::uint32_t) start.size()), results::success);
        expectSaved (*instance->object, startValues);

        // A heap copy of exactly the row's bytes: the sanitizer sees any read past them.
        auto* object = instance->object;
        // The lambda holds shared copies of the blob and the result. If the call outlives the
        // limit they stay alive after the test moves on.
        auto exact = std::make_shared<std::vector<unsigned char>> (row.blob);
        exact->shrink_to_fit();
        auto result = std::make_shared<Result> (results::nullObject);

        if (! prismora::test::returnsWithin (std::chrono::seconds (5), [object, exact, result]
                                             { *result = object->setState (exact->data(), (std::uint32_t) exact->size()); }))
        {
            ADD_FAILURE() << "the state call has not returned within 5 s";
            (void) instance.release();                        // still in use by the stuck call
            // A fresh instance lets the remaining rows run.
            instance = std::make_unique<Instance> (module, *effect, stems::stereo);
            continue;
        }

        EXPECT_EQ (*result, results::success);
        // An accepted row must give exactly its expected values. Any other row must leave the
        // start values: whole or not at all.
        expectSaved (*instance->object, row.accepted ? row.expected : startValues);
    }
}

TEST_F (AaxInstances, AProcessorThatCannotStartGivesTheHostNoObject)
{
    // Makes the next thread start fail. SetUp resets this for the following test.
    module.failThreadStarts (1);
    auto create = reinterpret_cast<CreateProcessingObjectProc> (effect->procedure (procIds::createProcessingObject));
    EXPECT_EQ (create(), nullptr);
    // 0: the failed creation left nothing alive in the module.
    EXPECT_EQ (module.canUnloadNow (&host), 0);
}

TEST_F (AaxInstances, TheGuiObjectShowsTheProcessorsEditor)
{
    Instance instance (module, *effect, stems::stereo);
    ASSERT_NE (instance.object, nullptr);

    auto createGui = reinterpret_cast<CreateGuiObjectProc> (effect->procedure (procIds::createGuiObject));
    auto* gui = createGui();
    ASSERT_NE (gui, nullptr);
    // 2 with the processing object and this GUI object alive.
    EXPECT_EQ (module.canUnloadNow (&host), 2);

    // createView must fail until initialise has given the GUI its processor.
    EXPECT_NE (gui->createView (nullptr), results::success) << "no view before it knows its processor";
    ASSERT_EQ (gui->initialise (instance.object), results::success);
    ASSERT_EQ (gui->createView (nullptr), results::success);

    std::int32_t width = 0, height = 0;
    ASSERT_EQ (gui->getViewSize (&width, &height), results::success);
    EXPECT_GT (width, 0);
    EXPECT_GT (height, 0);

    // A processor shows one editor at a time.
    auto* second = createGui();
    ASSERT_EQ (second->initialise (instance.object), results::success);
    EXPECT_NE (second->createView (nullptr), results::success);
    second->release();

    // The host may let the instance go first: the GUI keeps its processor alive.
    instance.object->uninitialise();
    instance.object->release();
    instance.object = nullptr;
    // The count stays 2 after the host releases its object, because the GUI still holds the
    // processor.
    EXPECT_EQ (module.canUnloadNow (&host), 2);

    EXPECT_EQ (gui->deleteView(), results::success);
    // After deleteView, getViewSize fails.
    EXPECT_NE (gui->getViewSize (&width, &height), results::success);
    gui->release();
    // Releasing the GUI drops its hold, and the count returns to 0.
    EXPECT_EQ (module.canUnloadNow (&host), 0);
}

TEST_F (AaxInstances, TheGuiObjectRefusesAnObjectThatIsNotOurs)
{
    auto createGui = reinterpret_cast<CreateGuiObjectProc> (effect->procedure (procIds::createGuiObject));
    auto* gui = createGui();
    ASSERT_NE (gui, nullptr);

    EXPECT_EQ (gui->initialise (nullptr), results::nullObject);
    // The host's service object is not a processing object of this plugin and gets the same
    // nullObject as a null pointer.
    EXPECT_EQ (gui->initialise (reinterpret_cast<ProcessingObject*> (&host.services)), results::nullObject);
    gui->release();
}
