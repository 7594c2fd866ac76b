// The built VST3 module, loaded and driven by the framework's own VST3 host:
// parameters, audio in both precisions, and state saved and restored.

#include <juce_audio_processors/juce_audio_processors.h>

#include "TestHookLookup.h"
#include "UpdateAddresses.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <memory>
#include <vector>

namespace test = prismora::test;

namespace
{
    constexpr int blockSize = 16;

    struct Gains { float low, mid, high; };

    // Unit impulse responses with a zero history, first samples; the rest is 0.
    struct ImpulseRow { Gains gains; std::vector<double> response; };

    const ImpulseRow impulseRows[] {
        { { 1.0f, 1.0f, 1.0f }, { 4.5, -1.5, -1.5, -0.5 } },
        { { 0.0f, 0.0f, 1.0f }, { 3.0, -2.0 } },
        { { 0.0f, 1.0f, 0.0f }, { 2.0, 0.0, -1.0 } },
        { { 1.0f, 0.0f, 0.0f }, { 1.5, 0.5, -0.5, -0.5 } },
        { { 0.0f, 0.0f, 0.0f }, { 1.0 } },
    };

    juce::File builtBundle()
    {
        const juce::File buildDir (juce::String (std::getenv ("PRISMORA_BUILD_DIR")));
        return buildDir.getChildFile ("Prismora_artefacts")
                       .getChildFile (juce::String (CMAKE_BUILD_TYPE_NAME))
                       .getChildFile ("VST3/Prismora.vst3");
    }

    class HostedPrismora : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto bundle = builtBundle();
            ASSERT_TRUE (bundle.exists()) << bundle.getFullPathName();

            // The test build of the module: keep its update check on this
            // machine (a closed local port answers at once). Opening it here
            // first means the host below gets this same loaded module.
            const auto modules = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
            ASSERT_EQ (modules.size(), 1);
            module = dlopen (modules[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE (module, nullptr) << dlerror();

            auto setAddress = test::findTestHook<test::SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress");
            ASSERT_NE (setAddress, nullptr) << "the module is not a test build";
            setAddress (test::refusedUpdateAddress().c_str());

            format.findAllTypesForFile (found, bundle.getFullPathName());
            ASSERT_EQ (found.size(), 1);
        }

        void TearDown() override
        {
            found.clear();

            if (module != nullptr)
                dlclose (module);
        }

        std::unique_ptr<juce::AudioPluginInstance> createPrepared (juce::AudioProcessor::ProcessingPrecision precision)
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (*found[0], 48000.0, blockSize, error);

            if (instance == nullptr)
            {
                ADD_FAILURE() << error;
                return nullptr;
            }

            instance->setProcessingPrecision (precision);
            instance->prepareToPlay (48000.0, blockSize);
            return instance;
        }

        template <typename Sample>
        static std::array<std::vector<Sample>, 2> processImpulse (juce::AudioPluginInstance& instance)
        {
            juce::AudioBuffer<Sample> buffer (2, blockSize);
            buffer.clear();
            buffer.setSample (0, 0, Sample (1));
            buffer.setSample (1, 0, Sample (1));

            juce::MidiBuffer midi;
            instance.processBlock (buffer, midi);

            std::array<std::vector<Sample>, 2> out;

            for (int ch = 0; ch < 2; ++ch)
                out[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);

            return out;
        }

        // Runs an impulse in the instance's precision and compares exactly.
        static void expectImpulseResponse (juce::AudioPluginInstance& instance, const std::vector<double>& head)
        {
            std::vector<double> expected (blockSize, 0.0);
            std::copy (head.begin(), head.end(), expected.begin());

            if (instance.isUsingDoublePrecision())
            {
                const auto out = processImpulse<double> (instance);
                EXPECT_EQ (out[0], expected);
                EXPECT_EQ (out[1], expected);
            }
            else
            {
                const auto out = processImpulse<float> (instance);
                const std::vector<float> expectedFloat (expected.begin(), expected.end());
                EXPECT_EQ (out[0], expectedFloat);
                EXPECT_EQ (out[1], expectedFloat);
            }
        }

        static void setGains (juce::AudioPluginInstance& instance, Gains gains)
        {
            const auto& params = instance.getParameters();
            params[1]->setValue (gains.low);
            params[2]->setValue (gains.mid);
            params[3]->setValue (gains.high);
        }

        juce::ScopedJuceInitialiser_GUI juce;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        void* module = nullptr;
    };
}

TEST_F (HostedPrismora, HostSeesTheFourParametersAndTheFrameworksBypass)
{
    auto constructed = test::findTestHook<test::CountHook> (module, "prismoraTestProcessorsConstructed");
    ASSERT_NE (constructed, nullptr);
    const auto before = constructed();

    auto instance = createPrepared (juce::AudioProcessor::singlePrecision);
    ASSERT_NE (instance, nullptr);

    // The host runs the very module whose update address was set above.
    EXPECT_GT (constructed(), before);

    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 5);

    const char* names[] { "Enable", "kvPhase1", "kvPhase2", "kvPhase3", "Bypass" };
    const float defaults[] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (params[i]->getName (100), names[i]);
        EXPECT_EQ (params[i]->getValue(), defaults[i]);
    }

    EXPECT_EQ (instance->getBypassParameter(), params[4]);
    EXPECT_TRUE (instance->supportsDoublePrecisionProcessing());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

// Gains set through the host reach the enhancer from the next block on, and
// both precisions give the exact impulse responses.
TEST_F (HostedPrismora, ImpulseResponsesThroughTheHost)
{
    for (auto precision : { juce::AudioProcessor::doublePrecision, juce::AudioProcessor::singlePrecision })
    {
        SCOPED_TRACE (precision == juce::AudioProcessor::doublePrecision ? "double" : "float");
        auto instance = createPrepared (precision);
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (instance->isUsingDoublePrecision(), precision == juce::AudioProcessor::doublePrecision);

        // Every block ends in silence long enough to leave the history at
        // zero for the next row.
        for (const auto& row : impulseRows)
        {
            SCOPED_TRACE (testing::Message() << row.gains.low << " " << row.gains.mid << " " << row.gains.high);
            setGains (*instance, row.gains);
            expectImpulseResponse (*instance, row.response);
        }

        instance->releaseResources();
    }
}

// State saved through the host restores into a fresh instance: the host sees
// the values and the audio follows them.
TEST_F (HostedPrismora, StateSavedThroughTheHostRestoresIntoAFreshInstance)
{
    struct Row { bool enabled; Gains gains; std::vector<double> response; };
    const Row rows[] {
        { true,  { 0.0f, 0.0f, 1.0f }, { 3.0, -2.0 } },
        { false, { 0.5f, 0.3f, 1.0f }, { 1.0 } },   // switched off: the input passes unchanged
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.enabled ? "on" : "off");
        juce::MemoryBlock saved;

        {
            auto original = createPrepared (juce::AudioProcessor::doublePrecision);
            ASSERT_NE (original, nullptr);
            original->getParameters()[0]->setValue (row.enabled ? 1.0f : 0.0f);
            setGains (*original, row.gains);
            processImpulse<double> (*original);   // a host delivers changes with its blocks
            original->getStateInformation (saved);
        }

        ASSERT_GT (saved.getSize(), 0u);

        auto restored = createPrepared (juce::AudioProcessor::doublePrecision);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());

        const auto& params = restored->getParameters();
        EXPECT_EQ (params[0]->getValue(), row.enabled ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (params[1]->getValue(), row.gains.low);
        EXPECT_FLOAT_EQ (params[2]->getValue(), row.gains.mid);
        EXPECT_FLOAT_EQ (params[3]->getValue(), row.gains.high);
        EXPECT_EQ (params[4]->getValue(), 0.0f);

        expectImpulseResponse (*restored, row.response);
    }
}
