#include <PrismoraAudioProcessor.h>

#include <gtest/gtest.h>

namespace
{
    struct Row { const char* id; const char* name; float defaultValue; };
}

TEST (ProcessorAnswers, NewProcessorAnswersAsAPlainEffect)
{
    PrismoraAudioProcessor p;

    EXPECT_EQ (p.getName(), "Prismora");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    for (int index : { -1, 0, 1, 1000 })
        EXPECT_EQ (p.getProgramName (index), "");

    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
}

TEST (ProcessorAnswers, FourParametersInOrder)
{
    PrismoraAudioProcessor p;
    const Row rows[] { { "kvEnable", "Enable", 1.0f }, { "kvPhase1", "kvPhase1", 0.0f },
                       { "kvPhase2", "kvPhase2", 0.0f }, { "kvPhase3", "kvPhase3", 0.0f } };

    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, rows[i].id);
        EXPECT_EQ (withId->getName (100), rows[i].name);
        EXPECT_EQ (withId->getDefaultValue(), rows[i].defaultValue);
        EXPECT_EQ (withId->getValue(), rows[i].defaultValue);
    }

    EXPECT_EQ (params[0], p.enableParam);
    EXPECT_EQ (params[1], p.phaseParam1);
    EXPECT_EQ (params[2], p.phaseParam2);
    EXPECT_EQ (params[3], p.phaseParam3);
}
