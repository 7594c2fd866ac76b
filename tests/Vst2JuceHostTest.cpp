// The built Prismora.so loaded through the framework's own VST2 host,
// compiled against the same interface headers: description, parameters,
// audio in both precisions, and state saved and restored.

#include <juce_audio_processors/juce_audio_processors.h>

#include "ExpectedIdentity.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

using namespace prismora::vst2test;
namespace expected = prismora::test::expected;

namespace
{
    // Each test gets its own framework initialiser, VST2 format and the descriptions found in the
    // built file; juceGui is declared first, so it is built before format and destroyed after it.
    class FrameworkHostedPrismora : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Opened (and pointed at a local update address) before the
            // framework opens the same file, so both share one module.
            Module::get();

            // Fills found with one description per plug-in the file holds; exactly one is
            // expected, and the ASSERT ends SetUp before any test reads found[0] from an empty
            // list.
            format.findAllTypesForFile (found, PRISMORA_VST2_PATH);
            ASSERT_EQ (found.size(), 1);
        }

        std::unique_ptr<juce::AudioPluginInstance> createPrepared (juce::AudioProcessor::ProcessingPrecision precision)
        {
            juce::String error;
            // Created at 48 kHz with 16-sample blocks, the same figures prepareToPlay gets below
            // and the block length impulseThrough feeds.
            auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 16, error);

            // On failure error holds the framework's reason; returning nullptr leaves each
            // caller's ASSERT_NE to end that test.
            if (instance == nullptr)
            {
                ADD_FAILURE() << error;
                return nullptr;
            }

            // The precision is chosen before prepareToPlay, as the framework expects, so
            // preparation already sees it.
            instance->setProcessingPrecision (precision);
            instance->prepareToPlay (48000.0, 16);
            return instance;
        }

        template <typename Sample>
        static std::vector<Sample> impulseThrough (juce::AudioPluginInstance& instance)
        {
            // A unit impulse at sample 0 on both channels, then zeros: the output is the
            // instance's response to that impulse over 16 samples.
            juce::AudioBuffer<Sample> buffer (2, 16);
            buffer.clear();
            buffer.setSample (0, 0, Sample (1));
            buffer.setSample (1, 0, Sample (1));
            juce::MidiBuffer midi;
            instance.processBlock (buffer, midi);

            // Both channels must come out identical, so the left channel alone stands for the
            // response that is returned.
            EXPECT_TRUE (std::equal (buffer.getReadPointer (0), buffer.getReadPointer (0) + 16, buffer.getReadPointer (1)));
            return { buffer.getReadPointer (0), buffer.getReadPointer (0) + 16 };
        }

        juce::ScopedJuceInitialiser_GUI juceGui;
        juce::VSTPluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
    };
}

TEST_F (FrameworkHostedPrismora, DescriptionAndParameters)
{
    const auto& desc = *found[0];
    EXPECT_EQ (desc.name, expected::name);
    EXPECT_EQ (desc.manufacturerName, expected::company);
    EXPECT_EQ (desc.version, juce::String (expected::version) + ".0");   // the host reads the code as major, minor, release, build
    EXPECT_EQ (desc.pluginFormatName, "VST");
    EXPECT_EQ (desc.category, "Effect");
    EXPECT_EQ (desc.uniqueId, expected::pluginCode);
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);

    auto instance = createPrepared (juce::AudioProcessor::singlePrecision);
    ASSERT_NE (instance, nullptr);

    // The VST2 build publishes the four parameters alone: bypass goes through the dispatcher.
    const auto& params = instance->getParameters();
    // Exactly four: indices 0 to 3 are the ones the later tests set and read.
    ASSERT_EQ (params.size(), 4);
    const char* names[] { "Enable", "kvPhase1", "kvPhase2", "kvPhase3" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (params[i]->getName (100), names[i]);

    EXPECT_TRUE (instance->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (FrameworkHostedPrismora, ImpulseResponsesInBothPrecisions)
{
    for (auto precision : { juce::AudioProcessor::singlePrecision, juce::AudioProcessor::doublePrecision })
    {
        auto instance = createPrepared (precision);
        ASSERT_NE (instance, nullptr);

        for (const auto& row : impulseRows())
        {
            // Tags each failure with the three gains of the row that produced it.
            SCOPED_TRACE (testing::Message() << row.low << " " << row.mid << " " << row.high);
            // Only the three gains change per row; parameter 0, the switch, keeps its value from
            // createPrepared.
            instance->getParameters()[1]->setValue (row.low);
            instance->getParameters()[2]->setValue (row.mid);
            instance->getParameters()[3]->setValue (row.high);

            if (precision == juce::AudioProcessor::doublePrecision)
                EXPECT_EQ (impulseThrough<double> (*instance), expectedResponse<double> (row.response));
            else
                EXPECT_EQ (impulseThrough<float> (*instance), expectedResponse<float> (row.response));
        }

        // Released before the instance is destroyed at the end of this loop pass.
        instance->releaseResources();
    }
}

TEST_F (FrameworkHostedPrismora, StateSavedAsABankRestoresIntoAFreshInstance)
{
    juce::MemoryBlock bank, program;

    {
        auto original = createPrepared (juce::AudioProcessor::singlePrecision);
        ASSERT_NE (original, nullptr);
        const auto& params = original->getParameters();
        params[0]->setValue (0.0f);
        params[1]->setValue (0.5f);
        // 0.3 as a float is written with its full double expansion, 0.300000011920929, which is
        // why the read-back below uses EXPECT_FLOAT_EQ.
        params[2]->setValue (0.3f);
        params[3]->setValue (1.0f);
        original->getStateInformation (bank);
        original->getCurrentProgramStateInformation (program);
    }

    // The host's bank: a 160-byte header, then our blob unchanged.
    const auto blob = stateBlob ("<MYPLUGINSETTINGS kvEnable=\"0\" kvParam1=\"0.5\" kvParam2=\"0.300000011920929\" kvParam3=\"1.0\"/>");
    // Header fields as checked below: "CcnK" at 0, "FBCh" at 8, the plug-in code at 16, the
    // version big-endian at 20, the blob length big-endian at 156, and the blob itself from 160.
    ASSERT_EQ (bank.getSize(), 160 + blob.size());
    const auto* bytes = static_cast<const unsigned char*> (bank.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "CcnK");
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 8, 4), "FBCh");
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 16, 4), expected::pluginCodeText);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 20), (juce::uint32) expected::versionCode);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 156), (juce::uint32) blob.size());
    EXPECT_TRUE (std::equal (blob.begin(), blob.end(), bytes + 160));

    // Each saved form goes into a fresh instance through its own call, the bank through
    // setStateInformation and the program through setCurrentProgramStateInformation.
    for (auto* saved : { &bank, &program })
    {
        auto restored = createPrepared (juce::AudioProcessor::singlePrecision);
        ASSERT_NE (restored, nullptr);

        if (saved == &bank)
            restored->setStateInformation (saved->getData(), (int) saved->getSize());
        else
            restored->setCurrentProgramStateInformation (saved->getData(), (int) saved->getSize());

        const auto& params = restored->getParameters();
        // The switch and the gains of 0.5 and 1.0 must come back exactly.
        EXPECT_EQ (params[0]->getValue(), 0.0f);
        EXPECT_EQ (params[1]->getValue(), 0.5f);
        EXPECT_FLOAT_EQ (params[2]->getValue(), 0.3f);
        EXPECT_EQ (params[3]->getValue(), 1.0f);

        // Switched off: the input passes unchanged.
        EXPECT_EQ (impulseThrough<float> (*restored), expectedResponse<float> ({ 1.0 }));
    }
}
