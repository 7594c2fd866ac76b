#include "PrismoraAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr const char* stateTag = "MYPLUGINSETTINGS";
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!" little-endian
    constexpr int maxNesting = 64;                     // ours has none; deeper text is junk

    // The XML reader recurses per nested element; a corrupt blob must not be
    // able to exhaust a host thread's stack.
    bool nestsTooDeep (const juce::String& text)
    {
        int depth = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c != '<')
                continue;

            const auto next = *p;

            if (next == '/')
                --depth;
            else if (juce::CharacterFunctions::isLetter (next) || next == '_' || next == ':')
                if (++depth > maxNesting)
                    return true;
        }

        return false;
    }

    // Same reading as the framework's getXmlFromBinary, but the text is first
    // copied into a zero-padded buffer of our own: the UTF-8 decoder may look
    // a few bytes past a truncated multi-byte sequence, and those bytes must
    // never be the host's.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
            return {};

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declaredLength <= 0)
            return {};

        auto length = (size_t) juce::jmin (declaredLength, sizeInBytes - 8);

        if (const auto* nul = std::memchr (bytes + 8, 0, length))
            length = (size_t) (static_cast<const char*> (nul) - (bytes + 8));

        juce::HeapBlock<char> text (length + 4, true);
        std::memcpy (text.get(), bytes + 8, length);

        const auto xmlText = juce::String::fromUTF8 (text.get(), (int) length);

        if (nestsTooDeep (xmlText))
            return {};

        return juce::parseXML (xmlText);
    }

    float switchValue (juce::AudioProcessorParameter& param) { return param.getValue(); }

    // A NaN must never reach the audio path: keep what the parameter holds.
    double finiteOr (double value, double fallback)
    {
        return std::isnan (value) ? fallback : value;
    }
}

void PrismoraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);
    xml.setAttribute ("kvEnable", switchValue (*enableParam) >= 0.5f ? 1 : 0);
    xml.setAttribute ("kvParam1", (double) phaseParam1->get());
    xml.setAttribute ("kvParam2", (double) phaseParam2->get());
    xml.setAttribute ("kvParam3", (double) phaseParam3->get());
    copyXmlToBinary (xml, destData);
}

void PrismoraAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void PrismoraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    const double enableFallback = switchValue (*enableParam) >= 0.5f ? 1.0 : 0.0;
    const double enable = xml->getDoubleAttribute ("kvEnable", enableFallback);
    enableParam->setValueNotifyingHost ((float) finiteOr (enable, enableFallback));

    const std::pair<juce::AudioParameterFloat*, const char*> gains[] {
        { phaseParam1, "kvParam1" }, { phaseParam2, "kvParam2" }, { phaseParam3, "kvParam3" }
    };

    for (const auto& [param, attribute] : gains)
    {
        const double fallback = (double) param->get();
        const double value = xml->getDoubleAttribute (attribute, fallback);
        param->setValueNotifyingHost ((float) finiteOr (value, fallback));
    }
}

void PrismoraAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
