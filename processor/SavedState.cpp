#include "PrismoraAudioProcessor.h"
#include "ParameterNames.h"
#include "StateLimits.h"
#include "StateTextCheck.h"
#include "Utf8Sequence.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
    using namespace prismora::names;
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!" little-endian

    // The framework's XML reader steps over a multi-byte sequence by its
    // first byte alone: a sequence cut short at the end of the text would
    // carry it past the terminator. It only ever sees well-formed UTF-8;
    // anything else becomes U+FFFD.
    std::string wellFormedUtf8 (const char* text, size_t length)
    {
        std::string result;
        result.reserve (length);

        const auto* p = reinterpret_cast<const unsigned char*> (text);

        for (size_t i = 0; i < length;)
        {
            // Well-formed runs are copied whole.
            const auto run = i;

            while (i < length)
                if (const auto n = prismora::utf8::wellFormedSequenceLength (p + i, length - i))
                    i += n;
                else
                    break;

            result.append (text + run, i - run);

            if (i < length)
            {
                result.append ("\xEF\xBF\xBD");
                ++i;
            }
        }

        return result;
    }

    // The framework's getXmlFromBinary, but reading only the bytes the host
    // handed over, up to the first zero byte, as well-formed UTF-8, and only
    // a text that the check finds complete and plain. Size and text are
    // checked before anything is copied.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || (size_t) sizeInBytes > prismora::statelimits::maxBlobBytes)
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

        if (! prismora::state::isReadableStateText ({ bytes + 8, length }))
            return {};

        const auto utf8 = wellFormedUtf8 (bytes + 8, length);
        return juce::parseXML (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
    }

    // The framework files every element and attribute name it reads in one
    // process-wide pool, which it cleans only every 30 s: a state's names go
    // again with the state, so one load never slows the next.
    struct ParsedState
    {
        std::unique_ptr<juce::XmlElement> xml;

        ~ParsedState()
        {
            if (xml != nullptr)
            {
                xml.reset();
                juce::StringPool::getGlobalPool().garbageCollect();
            }
        }
    };

    float switchValue (juce::AudioProcessorParameter& param) { return param.getValue(); }

    // The framework's number reader gathers an exponent's digits in an int,
    // so ten or more of them overflow it. Beyond nine digits every exponent
    // means the same to it (infinity, or zero when negative), so a longer run
    // is handed over as nine nines. Leading blanks are found by the
    // framework's own rule, so both see the number at the same place.
    juce::String withReadableExponent (const juce::String& text)
    {
        const auto* const start = text.toRawUTF8();
        const auto* p = text.getCharPointer().findEndOfWhitespace().getAddress();

        const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

        if (*p == '-' || *p == '+')
            ++p;

        for (bool point = false; isDigit (*p) || (*p == '.' && ! point); ++p)
            point = point || *p == '.';

        if (*p != 'e' && *p != 'E')
            return text;

        if (*++p == '-' || *p == '+')
            ++p;

        while (*p == '0')
            ++p;

        const auto* const digits = p;

        while (isDigit (*p))
            ++p;

        if (p - digits <= 9)
            return text;

        return juce::String::fromUTF8 (start, (int) (digits - start)) + "999999999";
    }

    // An attribute read as a double, or the fallback when it is absent.
    double numberAttribute (const juce::XmlElement& xml, const char* name, double fallback)
    {
        if (! xml.hasAttribute (name))
            return fallback;

        return withReadableExponent (xml.getStringAttribute (name)).getDoubleValue();
    }

    // Not-a-number and infinity must never reach the audio path or the host,
    // also when a double only becomes infinite in single precision: the
    // parameter keeps what it has (the switch its 1 or 0).
    float finiteOr (double value, float fallback)
    {
        const auto narrowed = (float) value;
        return std::isfinite (narrowed) ? narrowed : fallback;
    }
}

void PrismoraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);
    xml.setAttribute (enableAttribute, switchValue (*enableParam) >= 0.5f ? 1 : 0);
    xml.setAttribute (gain1Attribute, (double) phaseParam1->get());
    xml.setAttribute (gain2Attribute, (double) phaseParam2->get());
    xml.setAttribute (gain3Attribute, (double) phaseParam3->get());
    copyXmlToBinary (xml, destData);
}

void PrismoraAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void PrismoraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::AudioParameterFloat* const gains[] { phaseParam1, phaseParam2, phaseParam3 };
    const char* const gainAttributes[] { gain1Attribute, gain2Attribute, gain3Attribute };
    float enable = 0.0f, gainValues[3] {};

    // Every value is read before any is set, so a refused blob, or memory
    // running out half way, changes nothing; nothing is thrown at the host.
    try
    {
        const ParsedState state { readStateXml (data, sizeInBytes) };

        if (state.xml == nullptr || ! state.xml->hasTagName (stateTag))
            return;

        const float enableFallback = switchValue (*enableParam) >= 0.5f ? 1.0f : 0.0f;
        enable = finiteOr (numberAttribute (*state.xml, enableAttribute, enableFallback), enableFallback);

        for (size_t i = 0; i < 3; ++i)
        {
            const float current = gains[i]->get();
            gainValues[i] = finiteOr (numberAttribute (*state.xml, gainAttributes[i], current), current);
        }
    }
    catch (...)
    {
        return;
    }

    try
    {
        enableParam->setValueNotifyingHost (enable);

        for (size_t i = 0; i < 3; ++i)
            gains[i]->setValueNotifyingHost (gainValues[i]);
    }
    catch (...)
    {
        // A listener's failure: the host must not see it.
    }
}

void PrismoraAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
