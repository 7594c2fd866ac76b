#include "PrismoraAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
    constexpr const char* stateTag = "MYPLUGINSETTINGS";
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!" little-endian
    constexpr int maxNesting = 64;                     // ours nests no element at all

    // The framework's XML reader recurses once per nested element, and it
    // expands entities of a document type declaration recursively, without
    // a limit. Ours has neither: text that nests deeply or declares a
    // document type is junk, and must not exhaust a host thread's stack.
    // The scan follows the reader: comments, CDATA sections and processing
    // instructions open no element, and quoted attribute values are skipped.
    bool unsafeToParse (const std::string& text)
    {
        int depth = 0;
        const auto end = text.size();

        const auto startsWith = [&] (size_t at, const char* prefix)
        {
            return text.compare (at, std::strlen (prefix), prefix) == 0;
        };

        const auto skipPast = [&] (size_t from, const char* terminator)
        {
            const auto found = text.find (terminator, from);
            return found == std::string::npos ? end : found + std::strlen (terminator);
        };

        for (size_t i = 0; i < end;)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            if (startsWith (i, "<!--"))       { i = skipPast (i + 4, "-->"); continue; }
            if (startsWith (i, "<![CDATA["))  { i = skipPast (i + 9, "]]>"); continue; }
            if (startsWith (i, "<?"))         { i = skipPast (i + 2, "?>"); continue; }
            if (startsWith (i, "<!"))         return true;    // a document type declaration
            if (startsWith (i, "</"))         { depth = std::max (0, depth - 1); i = skipPast (i + 2, ">"); continue; }

            if (++depth > maxNesting)
                return true;

            // Inside the tag up to its end; "/>" closes the element again.
            for (++i; i < end; ++i)
            {
                const char c = text[i];

                if (c == '"' || c == '\'')
                {
                    const auto close = text.find (c, i + 1);
                    i = close == std::string::npos ? end : close;
                }
                else if (c == '>')
                {
                    ++i;
                    break;
                }
                else if (c == '/' && i + 1 < end && text[i + 1] == '>')
                {
                    depth = std::max (0, depth - 1);
                    i += 2;
                    break;
                }
            }
        }

        return false;
    }

    // Length of the well-formed UTF-8 sequence at p (at most `available`
    // bytes), or 0 when none starts there: cut short, a stray continuation
    // byte, an overlong form, a surrogate or a value beyond U+10FFFF.
    size_t wellFormedSequenceLength (const unsigned char* p, size_t available)
    {
        const auto lead = p[0];

        if (lead < 0x80)
            return 1;

        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;   // bounds of the second byte

        if (lead >= 0xC2 && lead <= 0xDF)      { length = 2; }
        else if (lead == 0xE0)                 { length = 3; low = 0xA0; }
        else if (lead == 0xED)                 { length = 3; high = 0x9F; }
        else if (lead >= 0xE1 && lead <= 0xEF) { length = 3; }
        else if (lead == 0xF0)                 { length = 4; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3) { length = 4; }
        else if (lead == 0xF4)                 { length = 4; high = 0x8F; }
        else                                   return 0;

        if (length > available || p[1] < low || p[1] > high)
            return 0;

        for (size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return 0;

        return length;
    }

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
            if (const auto n = wellFormedSequenceLength (p + i, length - i))
            {
                result.append (text + i, n);
                i += n;
            }
            else
            {
                result.append ("\xEF\xBF\xBD");
                ++i;
            }
        }

        return result;
    }

    // The framework's getXmlFromBinary, but reading only the bytes the host
    // handed over, up to the first zero byte, as well-formed UTF-8.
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

        const auto utf8 = wellFormedUtf8 (bytes + 8, length);

        if (unsafeToParse (utf8))
            return {};

        return juce::parseXML (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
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
