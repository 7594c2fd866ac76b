/*
 * Checks what a freshly built PrismoraAudioProcessor reports to a host: its name, one empty
 * program, no tail or MIDI, an editor and double precision. It also checks the four parameters in
 * a fixed order with their IDs, names and defaults, how the gains snap and display, how the switch
 * reads, which bus layouts are accepted, and that program calls leave the saved state as it was.
 * Each test builds its own processor, so no parameter change carries over between tests.
 */
#include "ExpectedIdentity.h"

#include <PrismoraAudioProcessor.h>

#include <gtest/gtest.h>

namespace
{
    // One expected parameter: its ID, its display name and the default that a new processor also
    // holds as its current value.
    struct Row { const char* id; const char* name; float defaultValue; };
}

TEST (ProcessorAnswers, NewProcessorAnswersAsAPlainEffect)
{
    PrismoraAudioProcessor p;

    EXPECT_EQ (p.getName(), prismora::test::expected::name);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // Indices outside the single program, negative or far past the end, also give an empty name.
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
    // The three gains use their ID as display name; the switch is named Enable and starts on at 1.
    const Row rows[] { { "kvEnable", "Enable", 1.0f }, { "kvPhase1", "kvPhase1", 0.0f },
                       { "kvPhase2", "kvPhase2", 0.0f }, { "kvPhase3", "kvPhase3", 0.0f } };

    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, rows[i].id);
        // 100 characters is more than any of these names, so no truncation can hide a mismatch.
        EXPECT_EQ (withId->getName (100), rows[i].name);
        EXPECT_EQ (withId->getDefaultValue(), rows[i].defaultValue);
        EXPECT_EQ (withId->getValue(), rows[i].defaultValue);
    }

    // The public members are the very objects the host sees, in the same order, so index 0 is the
    // switch.
    EXPECT_EQ (params[0], p.enableParam);
    EXPECT_EQ (params[1], p.phaseParam1);
    EXPECT_EQ (params[2], p.phaseParam2);
    EXPECT_EQ (params[3], p.phaseParam3);
}

TEST (ProcessorAnswers, GainsSnapToTheFineGridButShowTwoDecimals)
{
    PrismoraAudioProcessor p;

    for (auto* gain : { p.phaseParam1, p.phaseParam2, p.phaseParam3 })
    {
        // 0.12345 snaps down to 0.123 on the 0.001 grid, yet the text rounds to two decimals,
        // giving 0.12.
        gain->setValueNotifyingHost (0.12345f);
        EXPECT_EQ (gain->get(), 0.123f);
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (gain)->getValue(), 0.123f);   // normalised and real values coincide
        EXPECT_EQ (gain->getCurrentValueAsText(), "0.12");

        gain->setValueNotifyingHost (0.5f);
        EXPECT_EQ (gain->getCurrentValueAsText(), "0.50");

        // Values above the range are clamped: 1.7 gives 1.0.
        gain->setValueNotifyingHost (1.7f);
        EXPECT_EQ (gain->get(), 1.0f);
    }

    // The switch keeps what it is given; 0.5 and above count as on.
    p.enableParam->setValueNotifyingHost (0.7f);
    // The raw normalised 0.7 survives rather than being rounded to 1, while get() and the text
    // report on.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (p.enableParam)->getValue(), 0.7f);
    EXPECT_TRUE (p.enableParam->get());
    EXPECT_EQ (p.enableParam->getCurrentValueAsText(), "On");
    p.enableParam->setValueNotifyingHost (0.3f);
    EXPECT_FALSE (p.enableParam->get());
    EXPECT_EQ (p.enableParam->getCurrentValueAsText(), "Off");
}

TEST (ProcessorAnswers, OnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;
    struct Row { Set in; Set out; bool supported; };

    // Only the matching mono and stereo pairs pass; mismatched widths, disabled buses and LCR,
    // quad or 5.1 are refused.
    const Row rows[] {
        { Set::mono(),          Set::mono(),          true },
        { Set::stereo(),        Set::stereo(),        true },
        { Set::mono(),          Set::stereo(),        false },
        { Set::stereo(),        Set::mono(),          false },
        { Set::disabled(),      Set::stereo(),        false },
        { Set::disabled(),      Set::mono(),          false },
        { Set::stereo(),        Set::disabled(),      false },
        { Set::disabled(),      Set::disabled(),      false },
        { Set::createLCR(),     Set::createLCR(),     false },
        { Set::quadraphonic(),  Set::quadraphonic(),  false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(),        Set::createLCR(),     false },
        { Set::mono(),          Set::quadraphonic(),  false },
    };

    PrismoraAudioProcessor p;

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);

        EXPECT_EQ (p.checkBusesLayoutSupported (layout), row.supported)
            << row.in.getDescription() << " -> " << row.out.getDescription();
    }

    // A layout without any output bus is no layout for an effect.
    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noOutput));

    // The default buses are the stereo pair "Input" and "Output".
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorAnswers, ProgramCallsChangeNothing)
{
    PrismoraAudioProcessor p;
    p.enableParam->setValueNotifyingHost (0.0f);
    p.phaseParam2->setValueNotifyingHost (0.25f);

    // The switch off and kvParam2 at 0.25 make this baseline differ from the default blob.
    juce::MemoryBlock before;
    p.getStateInformation (before);

    for (int index : { -1, 0, 1, 1000 })
    {
        p.setCurrentProgram (index);
        p.changeProgramName (index, "Renamed");
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.getProgramName (index), "");
    }

    juce::MemoryBlock after;
    p.getStateInformation (after);
    EXPECT_EQ (before, after);

    juce::MemoryBlock programState;
    p.getCurrentProgramStateInformation (programState);
    // The program-state call yields exactly the same bytes as the full state.
    EXPECT_EQ (programState, after);
}
