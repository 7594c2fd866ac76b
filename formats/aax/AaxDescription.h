#pragma once

// How the AAX build describes itself to a host: the effect, its channel
// configurations and the plug-in IDs of each.

#include "AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace prismora::aax
{
    // The channel set a stem format stands for; disabled for one we don't know.
    juce::AudioChannelSet channelSetForStem (StemFormat format);

    // The stem format of a channel set, or stems::any32 when none matches.
    StemFormat stemForChannelSet (const juce::AudioChannelSet& set);

    // A format chosen by channel count alone, for auxiliary outputs.
    StemFormat stemForChannelCount (int numChannels);

    // Native and AudioSuite plug-in IDs of a main-bus configuration.
    std::int32_t pluginIdForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                           const juce::AudioChannelSet& mainOutput,
                                           bool forAudioSuite);

    // A new processor as the AAX build makes one (wrapper type AAX set while
    // it is constructed). Throws what the constructor throws.
    std::unique_ptr<juce::AudioProcessor> createAaxProcessor();

    // Fills an effect descriptor: names, category, creation procedures and a
    // component per supported configuration. Builds and destroys a temporary
    // processor on the way.
    void describeEffect (EffectDescriptor& effect);

    void describeComponent (ComponentDescriptor& component,
                            const juce::AudioProcessor::BusesLayout& layout,
                            juce::AudioProcessor& processor,
                            std::vector<std::int32_t>& nativeIds,
                            int numMeters);
}
