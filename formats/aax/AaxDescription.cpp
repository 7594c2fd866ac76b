/*
 * Builds the AAX host's description of the plug-in from a processor made for the purpose.
 * describeEffect adds names, category, meters and the two entry points, then tries each pair of
 * main input and output formats from the stem list. Each pair the processor accepts, checked by
 * layoutForMainPair, gets a component from describeComponent. Channel sets and stem formats are
 * translated both ways by channelSetForStem, stemForChannelSet and stemForChannelCount. Each
 * component's plug-in IDs come from pluginIdForMainBusConfig, which depends on the fixed order of
 * pluginIdSets.
 */
#include "AaxDescription.h"
#include "AaxInstance.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace prismora::aax
{
namespace
{
    using Set = juce::AudioChannelSet;

    // Works on a copy, so the named set passed in is left as it was; a type the set lacks is
    // simply not removed.
    Set without (Set set, std::initializer_list<Set::ChannelType> types)
    {
        for (auto type : types)
            set.removeChannel (type);

        return set;
    }

    // Higher orders than the framework's ambisonic sets reach come as plain channels.
    Set ambisonicSet (int order)
    {
        // Orders up to 5 use the framework's set; for example order 6 gives 49 discrete channels
        // and order 7 gives 64.
        return order <= 5 ? Set::ambisonic (order) : Set::discreteChannels ((order + 1) * (order + 1));
    }

    // Layouts the framework has no named set for are made from their neighbours.
    Set create5point0point2() { return without (Set::create5point1point2(), { Set::LFE }); }
    Set create5point0point4() { return without (Set::create5point1point4(), { Set::LFE }); }
    Set create7point0point6() { return without (Set::create7point1point6(), { Set::LFE }); }
    Set create9point0point6() { return without (Set::create9point1point6(), { Set::LFE }); }
    // Built from 9.1.6 by dropping the top side pair rather than the LFE, so 9.0.4 below drops
    // both.
    Set create9point1point4() { return without (Set::create9point1point6(), { Set::topSideLeft, Set::topSideRight }); }
    Set create9point0point4() { return without (create9point1point4(), { Set::LFE }); }

    // The IDs count a configuration's place in this table; its order is fixed
    // for good, since hosts find saved sessions' plug-ins by those IDs.
    const std::vector<Set>& pluginIdSets()
    {
        static const std::vector<Set> sets
        {
            Set::disabled(), Set::mono(), Set::stereo(), Set::createLCR(), Set::createLCRS(),
            Set::quadraphonic(), Set::create5point0(), Set::create5point1(), Set::create6point0(),
            Set::create6point1(), Set::create7point0(), Set::create7point1(), Set::create7point0SDDS(),
            Set::create7point1SDDS(), Set::create7point0point2(), Set::create7point1point2(),
            ambisonicSet (1), ambisonicSet (2), ambisonicSet (3),
            create5point0point2(), Set::create5point1point2(), create5point0point4(), Set::create5point1point4(),
            Set::create7point0point4(), Set::create7point1point4(), create7point0point6(), Set::create7point1point6(),
            create9point0point4(), create9point1point4(), create9point0point6(), Set::create9point1point6(),
            ambisonicSet (4), ambisonicSet (5), ambisonicSet (6), ambisonicSet (7)
        };

        return sets;
    }

    // Characters an ID may hold; a letter's index here is what pluginIdForMainBusConfig shifts.
    constexpr char idAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int idAlphabetSize = (int) sizeof (idAlphabet) - 1;

    // Gives -1 for a character outside the alphabet.
    int alphabetPosition (char c)
    {
        const auto* end = idAlphabet + idAlphabetSize;
        const auto* found = std::find (idAlphabet, end, c);
        return found != end ? (int) (found - idAlphabet) : -1;
    }

    bool isMeter (juce::AudioProcessorParameter::Category category)
    {
        using P = juce::AudioProcessorParameter;

        // Every other category, including any added later, counts as a control rather than a
        // meter.
        switch (category)
        {
            case P::inputMeter:
            case P::outputMeter:
            case P::compressorLimiterGainReductionMeter:
            case P::expanderGateGainReductionMeter:
            case P::analysisMeter:
            case P::otherMeter:
                return true;

            case P::genericParameter:
            case P::inputGain:
            case P::outputGain:
            default:
                return false;
        }
    }

    constexpr std::uint32_t firstMeterId = 0x4D657472;   // 'Metr'

    // Meter IDs run on from firstMeterId in parameter order, one per meter parameter;
    // describeComponent rebuilds the same IDs from the returned count alone, so the two must
    // number meters the same way.
    int describeMeters (juce::AudioProcessor& processor, EffectDescriptor& effect)
    {
        int count = 0;

        for (auto* parameter : processor.getParameters())
            if (isMeter (parameter->getCategory()))
                effect.addMeterDescription (firstMeterId + (std::uint32_t) count++,
                                            parameter->getName (1024).toRawUTF8(), nullptr);

        return count;
    }

    // The main buses get the pair, every other bus is switched off.
    bool layoutForMainPair (const juce::AudioProcessor& processor, const Set& input, const Set& output,
                            juce::AudioProcessor::BusesLayout& layout)
    {
        // Starts from the processor's own layout so the bus counts stay as the processor has them;
        // only the channel sets are replaced.
        layout = processor.getBusesLayout();

        for (auto& set : layout.inputBuses)  set = Set::disabled();
        for (auto& set : layout.outputBuses) set = Set::disabled();

        if (! layout.inputBuses.isEmpty())  layout.inputBuses.getReference (0) = input;
        if (! layout.outputBuses.isEmpty()) layout.outputBuses.getReference (0) = output;

        // Only asks whether the layout would be accepted; the processor's layout is not changed.
        return processor.checkBusesLayoutSupported (layout);
    }
}

//==============================================================================
Set channelSetForStem (StemFormat format)
{
    // The inverse of stemForChannelCount and stemForChannelSet; a format not listed gives a
    // disabled set.
    switch (format)
    {
        case 0x00000001u: return Set::mono();
        case 0x00010002u: return Set::stereo();
        case 0x00020003u: return Set::createLCR();
        case 0x00030004u: return Set::createLCRS();
        case 0x00040004u: return Set::quadraphonic();
        case 0x00050005u: return Set::create5point0();
        case 0x00060006u: return Set::create5point1();
        case 0x00070006u: return Set::create6point0();
        case 0x00080007u: return Set::create6point1();
        case 0x00090007u: return Set::create7point0SDDS();
        case 0x000A0008u: return Set::create7point1SDDS();
        case 0x000B0007u: return Set::create7point0();
        case 0x000C0008u: return Set::create7point1();
        case 0x00140009u: return Set::create7point0point2();
        case 0x000D000Au: return Set::create7point1point2();
        case 0x000E0004u: return ambisonicSet (1);
        case 0x00120009u: return ambisonicSet (2);
        case 0x00130010u: return ambisonicSet (3);
        case 0x00150007u: return create5point0point2();
        case 0x00160008u: return Set::create5point1point2();
        case 0x00170009u: return create5point0point4();
        case 0x0018000Au: return Set::create5point1point4();
        case 0x0019000Bu: return Set::create7point0point4();
        case 0x001A000Cu: return Set::create7point1point4();
        case 0x0023000Du: return create7point0point6();
        case 0x0024000Eu: return Set::create7point1point6();
        case 0x001B000Du: return create9point0point4();
        case 0x001C000Eu: return create9point1point4();
        case 0x001D000Fu: return create9point0point6();
        case 0x001E0010u: return Set::create9point1point6();
        case 0x001F0019u: return ambisonicSet (4);
        case 0x00200024u: return ambisonicSet (5);
        case 0x00210031u: return ambisonicSet (6);
        case 0x00220040u: return ambisonicSet (7);
        default:          return Set::disabled();
    }
}

// The first format in stems::all whose set equals this one wins; a set that matches none is
// reported as stems::any32.
StemFormat stemForChannelSet (const Set& set)
{
    if (set.isDisabled())
        return stems::none;

    for (auto format : stems::all)
        if (channelSetForStem (format) == set)
            return format;

    return stems::any32;
}

StemFormat stemForChannelCount (int numChannels)
{
    // Counts up to 10 pick one fixed format each, so 4 and 9 never reach the ambisonic search
    // below.
    switch (numChannels)
    {
        case 0:  return stems::none;
        case 1:  return 0x00000001u;
        case 2:  return 0x00010002u;
        case 3:  return 0x00020003u;
        case 4:  return 0x00040004u;   // quad before first-order ambisonics
        case 5:  return 0x00050005u;
        case 6:  return 0x00060006u;
        case 7:  return 0x000B0007u;
        case 8:  return 0x000C0008u;
        case 9:  return 0x00140009u;
        case 10: return 0x000D000Au;
        default: break;
    }

    // Only whole squares are found here, e.g. 16 channels give order 3 and 49 give order 6, which
    // ambisonicSet makes discrete; any other count gives stems::any32.
    for (int order = 1; order <= 7; ++order)
        if ((order + 1) * (order + 1) == numChannels)
            return stemForChannelSet (ambisonicSet (order));

    return stems::any32;
}

std::int32_t pluginIdForMainBusConfig (const Set& mainInput, const Set& mainOutput, bool forAudioSuite)
{
    // Each letter of the base string is turned into its alphabet index so it can be moved along.
    const char* base = forAudioSuite ? "jyaa" : "jcaa";
    std::array<int, 4> positions {};

    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = alphabetPosition (base[i]);

    const auto& sets = pluginIdSets();

    // Moves one letter by the set's index in pluginIdSets; a set not in the table leaves the
    // letter as it is.
    const auto step = [&] (const Set& set, size_t letter)
    {
        const auto found = std::find (sets.begin(), sets.end(), set);

        if (found == sets.end())
            return;

        const auto moved = positions[letter] + (int) std::distance (sets.begin(), found);

        // Past the alphabet the ID would hold a character hosts don't accept.
        if (moved < idAlphabetSize)
            positions[letter] = moved;
    };

    // Input moves the third letter and output the fourth. For stereo in and out (index 2) on the
    // native base, both 'a' letters move two places, giving "jccc".
    step (mainInput, 2);
    step (mainOutput, 3);

    std::uint32_t id = 0;

    // Packs the four characters big-endian: the first letter ends up in the top byte.
    for (auto position : positions)
        id = (id << 8) | (std::uint8_t) idAlphabet[position];

    return (std::int32_t) id;
}

std::unique_ptr<juce::AudioProcessor> createAaxProcessor()
{
    try
    {
        // Tells the framework the processor is for the AAX wrapper before building it.
        return juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX);
    }
    catch (...)
    {
        // A failed construction must not leave the next processor made on
        // this thread believing it is an AAX one.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        // The original exception still reaches the caller, so describeEffect fails with it.
        throw;
    }
}

//==============================================================================
void describeComponent (ComponentDescriptor& component,
                        const juce::AudioProcessor::BusesLayout& layout,
                        juce::AudioProcessor& processor,
                        std::vector<std::int32_t>& nativeIds,
                        int numMeters)
{
    const auto mainIn  = layout.getMainInputChannelSet();
    const auto mainOut = layout.getMainOutputChannelSet();
    const auto inputStem  = stemForChannelSet (mainIn);
    const auto outputStem = stemForChannelSet (mainOut);

    // The order of these calls sets each field's place in the component, which is why unused
    // fields below still take a placeholder.
    component.addAudioIn (fields::audioIn);
    component.addAudioOut (fields::audioOut);
    component.addAudioBufferLength (fields::bufferLength);
    component.addDataInPort (fields::bypass, sizeof (std::int32_t), dataInPortBuffered);

    if (processor.isMidiEffect() || processor.acceptsMidi())
        component.addMidiNode (fields::midiIn, midiNodeTypes::localInput, JucePlugin_Name, 0xFFFF);

    if (processor.isMidiEffect() || processor.producesMidi())
        component.addMidiNode (fields::midiOut, midiNodeTypes::localOutput, JucePlugin_Name " Out", 0xFFFF);

    // Room for a pointer-sized value that the processing code stores per instance.
    component.addPrivateData (fields::instance, 8, 0);
    component.addPrivateData (fields::prepared, sizeof (std::int32_t), 0);

    if (numMeters > 0)
    {
        std::vector<std::uint32_t> meterIds;

        for (int i = 0; i < numMeters; ++i)
            meterIds.push_back (firstMeterId + (std::uint32_t) i);

        component.addMeters (fields::meters, meterIds.data(), (std::uint32_t) numMeters);
    }
    else
    {
        // Fields may have no gaps: an unused one still takes its place.
        component.addPrivateData (fields::meters, 8, 0);
    }

    const auto nativeId = pluginIdForMainBusConfig (mainIn, mainOut, false);
    nativeIds.push_back (nativeId);

    // A host that gives no property map still gets every field declared.
    auto* map = component.newPropertyMap();

    if (map != nullptr)
    {
        map->addProperty (properties::manufacturerId, (std::int32_t) JucePlugin_AAXManufacturerCode);
        map->addProperty (properties::productId, (std::int32_t) JucePlugin_AAXProductId);
        map->addProperty (properties::canBypass, 1);
        map->addProperty (properties::inputStemFormat, (std::int32_t) inputStem);
        map->addProperty (properties::outputStemFormat, (std::int32_t) outputStem);
        // The host's own GUI is asked for only when the processor has no editor.
        map->addProperty (properties::usesClientGui, processor.hasEditor() ? 0 : 1);
        map->addProperty (properties::pluginIdNative, nativeId);
        map->addProperty (properties::pluginIdAudioSuite, pluginIdForMainBusConfig (mainIn, mainOut, true));
        map->addProperty (properties::multiMonoSupport, 1);
        map->addProperty (properties::observesTransportState, 1);
    }

    // A side-chain field exists only when the second input bus is mono; otherwise a placeholder
    // keeps the field numbering unchanged.
    if (layout.getChannelSet (true, 1) == Set::mono())
    {
        component.addSideChainIn (fields::sideChain);

        if (map != nullptr)
            map->addProperty (properties::supportsSideChainInput, 1);
    }
    else
    {
        component.addPrivateData (fields::sideChain, 8, 0);
    }

    // At most 15 aux outputs after the main bus; with no output buses the count clamps from -1 to
    // 0.
    const int auxOutputs = juce::jlimit (0, 15, layout.outputBuses.size() - 1);

    for (int bus = 1; bus <= auxOutputs; ++bus)
    {
        const auto set = layout.getChannelSet (false, bus);

        // The first disabled bus ends the list, so later buses are not described even if enabled.
        if (set.isDisabled())
            break;

        const auto format = stemForChannelCount (set.size());

        // Buses whose channel count has no fixed format are skipped, but later buses are still
        // tried.
        if (format != stems::any32 && format != stems::none)
            if (auto* busObject = processor.getBus (false, bus))
                component.addAuxOutputStem (0, (std::int32_t) format, busObject->getName().toRawUTF8());
    }

    component.addProcessProcNative (processContexts, map, nullptr, nullptr, nullptr);
}

void describeEffect (EffectDescriptor& effect)
{
    // The processor lives only while the description is built and is destroyed when this returns.
    const auto processor = createAaxProcessor();
    const int numInputBuses  = processor->getBusCount (true);
    const int numOutputBuses = processor->getBusCount (false);

    auto names = processor->getAlternateDisplayNames();
    // The plug-in name goes first; removeDuplicates compares case-sensitively and keeps the first
    // copy.
    names.insert (0, JucePlugin_Name);
    names.removeDuplicates (false);

    for (const auto& name : names)
        effect.addName (name.toRawUTF8());

    effect.addCategory (JucePlugin_AAXCategory);

    const int numMeters = describeMeters (*processor, effect);

    // The framework offers no page-table file or search path, so no resource
    // is described.

    effect.addProcPtr (reinterpret_cast<void*> (&createGuiObject), procIds::createGuiObject);
    effect.addProcPtr (reinterpret_cast<void*> (&createProcessingObject), procIds::createProcessingObject);

    std::vector<std::int32_t> nativeIds;

    // A pair the processor rejects produces no component and no entry in nativeIds.
    const auto describePair = [&] (const Set& input, const Set& output)
    {
        juce::AudioProcessor::BusesLayout layout;

        if (! layoutForMainPair (*processor, input, output, layout))
            return;

        if (auto* component = effect.newComponentDescriptor())
        {
            describeComponent (*component, layout, *processor, nativeIds, numMeters);
            effect.addComponent (component);
        }
    };

    // A MIDI effect is only described with matching input and output formats, one component per
    // stem format at most.
    if (processor->isMidiEffect())
    {
        for (auto format : stems::all)
            describePair (channelSetForStem (format), channelSetForStem (format));

        return;
    }

    // A side without buses is tried once, with no format.
    const int numIns  = numInputBuses  > 0 ? stems::count : 1;
    const int numOuts = numOutputBuses > 0 ? stems::count : 1;

    for (int in = 0; in < numIns; ++in)
    {
        const auto inputSet = channelSetForStem (numInputBuses > 0 ? stems::all[in] : stems::none);

        for (int out = 0; out < numOuts; ++out)
            describePair (inputSet, channelSetForStem (numOutputBuses > 0 ? stems::all[out] : stems::none));
    }
}
}
