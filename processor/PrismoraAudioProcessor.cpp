#include "PrismoraAudioProcessor.h"
#include "PrismoraAudioProcessorEditor.h"
#include "ParameterNames.h"
#include "TestHooks.h"

#include <system_error>

namespace
{
    juce::AudioParameterFloat* makeGain (const char* id)
    {
        auto* gain = new juce::AudioParameterFloat (juce::ParameterID { id, 0 }, id, 0.0f, 1.0f, 0.0f);
        // Created with the 0.01 grid so the host text keeps two decimals,
        // then moved to the finer grid the controls really use.
        gain->range = juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f, false);
        return gain;
    }
}

PrismoraAudioProcessor::PrismoraAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    bandEnhancer = std::make_unique<BandEnhancer>();

    enableParam = new juce::AudioParameterBool (juce::ParameterID { prismora::names::enableId, 0 }, "Enable", true);
    addParameter (enableParam);

    phaseParam1 = makeGain (prismora::names::phase1Id);
    addParameter (phaseParam1);
    phaseParam2 = makeGain (prismora::names::phase2Id);
    addParameter (phaseParam2);
    phaseParam3 = makeGain (prismora::names::phase3Id);
    addParameter (phaseParam3);

    try
    {
        startWorkerThreads();
    }
    catch (const std::system_error&)
    {
        // The framework's VST3 layer lets a constructor's exception reach the
        // host, which may not survive it. There the instance runs without the
        // update check instead; the other formats turn it into "no instance".
        if (wrapperType != wrapperType_VST3)
            throw;
    }

   #if PRISMORA_TEST_HOOKS
    prismora::testhooks::processorConstructed();
   #endif
}

PrismoraAudioProcessor::~PrismoraAudioProcessor()
{
    // The update thread uses this object: it must end before anything goes.
    // No path destroys a processor on that thread itself; should one ever do
    // so, letting the thread go beats terminating the host.
    if (updateThread.joinable())
    {
        if (updateThread.get_id() != std::this_thread::get_id())
            updateThread.join();
        else
            updateThread.detach();
    }

   #if PRISMORA_TEST_HOOKS
    prismora::testhooks::processorDestroyed();
   #endif
}

const juce::String PrismoraAudioProcessor::getName() const { return JucePlugin_Name; }

void PrismoraAudioProcessor::prepareToPlay (double, int) {}
void PrismoraAudioProcessor::releaseResources() {}

bool PrismoraAudioProcessor::supportsDoublePrecisionProcessing() const { return true; }
double PrismoraAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool PrismoraAudioProcessor::acceptsMidi() const  { return false; }
bool PrismoraAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* PrismoraAudioProcessor::createEditor()
{
    return new PrismoraAudioProcessorEditor (*this);
}

bool PrismoraAudioProcessor::hasEditor() const { return true; }

int PrismoraAudioProcessor::getNumPrograms()    { return 1; }
int PrismoraAudioProcessor::getCurrentProgram() { return 0; }
void PrismoraAudioProcessor::setCurrentProgram (int) {}
const juce::String PrismoraAudioProcessor::getProgramName (int) { return {}; }
void PrismoraAudioProcessor::changeProgramName (int, const juce::String&) {}

bool PrismoraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

void PrismoraAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int ins  = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int available = buffer.getNumChannels();

    for (int ch = ins; ch < juce::jmin (outs, available); ++ch)
        buffer.clear (ch, 0, numSamples);

    // A host that hands over no channel at all gets nothing done.
    if (available < 1)
        return;

    const double* inLeft = buffer.getReadPointer (0);
    double* outLeft = buffer.getWritePointer (0);
    const double* inRight = inLeft;
    double* outRight = outLeft;
    bool mono = true;

    if (ins >= 2 && outs >= 2 && available >= 2)
    {
        inRight = buffer.getReadPointer (1);
        outRight = buffer.getWritePointer (1);
        mono = false;
    }

    if (! enableParam->get())
        return;

    if (inLeft == nullptr || outLeft == nullptr || inRight == nullptr || outRight == nullptr)
        return;

    auto& enhancer = *bandEnhancer;

    // Gains are read per sample: automation takes effect from the next sample.
    for (int i = 0; i < numSamples; ++i)
        enhancer.processSample (inLeft[i], inRight[i], outLeft + i, outRight + i,
                                (double) phaseParam1->get(),
                                (double) phaseParam2->get(),
                                (double) phaseParam3->get(),
                                mono);
}

void PrismoraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<double> wide;
    wide.makeCopyOf (buffer);
    processBlock (wide, midi);
    buffer.makeCopyOf (wide);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PrismoraAudioProcessor();
}
