#include "PrismoraAudioProcessor.h"
#include "ParameterNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
    using namespace prismora::names;
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!" little-endian
    constexpr int maxNesting = 64;                     // ours nests no element at all
    constexpr int maxReferences = 64;                  // ours writes no reference at all

    // The framework's XML reader trusts its text: it recurses once per nested
    // element; it loops forever on a processing instruction followed by text
    // inside an element; a character reference that is cut off or malformed
    // makes it step over whatever follows (the end of the text included);
    // each reference in an attribute value costs a copy of the value so far;
    // and it expands entities of a document type declaration without a limit.
    // Ours writes none of that, so the reader only gets text that this check
    // finds plain, walking it as the framework's reader does:
    // - comments, processing instructions and CDATA sections open nothing;
    // - a tag is a name, then name="value" or name='value' attributes, then
    //   > or />, with blanks in between and nothing else (no markup in a tag);
    // - inside an element, every & starts a complete reference that the
    //   reader reads exactly, few of them, and a processing instruction is
    //   followed by markup;
    // - no document type declaration, and at most maxNesting levels.
    // Text that ends early is left to the reader, which refuses it safely.
    class ParseCheck
    {
    public:
        explicit ParseCheck (const std::string& textToCheck) : text (textToCheck) {}

        bool safe()
        {
            while (pos < text.size())
                if (! (text[pos] == '<' ? markup() : character()))
                    return false;

            return true;
        }

    private:
        const std::string& text;
        size_t pos = 0;
        int depth = 0, references = 0;
        bool afterInstruction = false;   // nothing but blanks and comments since one

        static bool isBlank (char c)    { return c == ' ' || (c >= '\t' && c <= '\r'); }
        static bool isNameChar (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                                   || c == '_' || c == '-' || c == ':' || c == '.'; }

        char at (size_t i) const                { return i < text.size() ? text[i] : '\0'; }
        bool startsWith (const char* s) const   { return text.compare (pos, std::strlen (s), s) == 0; }
        bool atEnd() const                      { return pos >= text.size(); }
        void skipBlanks()                       { while (isBlank (at (pos))) ++pos; }
        void skipName()                         { while (isNameChar (at (pos))) ++pos; }

        void skipPast (const char* terminator)
        {
            const auto found = text.find (terminator, pos);
            pos = found == std::string::npos ? text.size() : found + std::strlen (terminator);
        }

        // Outside any element the reader reads no text at all.
        bool character()
        {
            const char c = text[pos];

            if (depth == 0 || isBlank (c))
            {
                ++pos;
                return true;
            }

            if (afterInstruction)
                return false;

            if (c == '&')
                return reference();

            ++pos;
            return true;
        }

        bool markup()
        {
            if (startsWith ("<!--"))  { pos += 4; skipPast ("-->"); return true; }
            if (startsWith ("<?"))    { pos += 2; skipPast ("?>"); afterInstruction = depth > 0; return true; }

            afterInstruction = false;

            if (startsWith ("<![CDATA["))  { pos += 9; skipPast ("]]>"); return true; }

            if (startsWith ("</"))
            {
                const auto close = text.find ('>', pos);

                if (close == std::string::npos)
                    return false;

                pos = close + 1;
                depth = std::max (0, depth - 1);
                return true;
            }

            return startTag();   // a document type declaration has no name: refused here
        }

        bool startTag()
        {
            ++pos;

            if (! isNameChar (at (pos)) || ++depth > maxNesting)
                return false;

            skipName();

            for (;;)
            {
                skipBlanks();

                if (atEnd())              return true;
                if (text[pos] == '>')     { ++pos; return true; }
                if (startsWith ("/>"))    { pos += 2; --depth; return true; }
                if (! isNameChar (text[pos]))
                    return false;

                skipName();
                skipBlanks();

                if (atEnd())              return true;
                if (text[pos] != '=')     return false;

                ++pos;
                skipBlanks();

                if (atEnd())              return true;

                const char quote = text[pos++];

                if (quote != '"' && quote != '\'')
                    return false;

                while (! atEnd() && text[pos] != quote)
                    if (text[pos] != '&')
                        ++pos;
                    else if (! reference())
                        return false;

                if (atEnd())
                    return true;

                ++pos;
            }
        }

        // One of the five named references (any case, as the reader compares
        // them) or a character reference of a real character, as long as the
        // reader reads it: 8 hexadecimal or 12 decimal digits at most.
        bool reference()
        {
            if (++references > maxReferences)
                return false;

            const auto name = pos + 1;

            for (const char* entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = std::strlen (entity);

                if (text.size() - name >= length
                     && std::equal (entity, entity + length, text.begin() + (std::ptrdiff_t) name,
                                    [] (char a, char b) { return a == ((b >= 'A' && b <= 'Z') ? (char) (b - 'A' + 'a') : b); }))
                {
                    pos = name + length;
                    return true;
                }
            }

            if (at (name) != '#')
                return false;

            const bool hex = at (name + 1) == 'x' || at (name + 1) == 'X';
            const size_t maxDigits = hex ? 8 : 12;
            auto i = name + (hex ? 2 : 1);
            std::uint64_t code = 0;
            size_t digits = 0;

            for (; digits < maxDigits; ++digits, ++i)
            {
                const char c = at (i);
                int digit = -1;

                if (c >= '0' && c <= '9')                  digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')      digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')      digit = c - 'A' + 10;
                else                                       break;

                code = code * (hex ? 16u : 10u) + (std::uint64_t) digit;
            }

            if (digits == 0 || at (i) != ';' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;

            pos = i + 1;
            return true;
        }
    };

    bool unsafeToParse (const std::string& text)
    {
        return ! ParseCheck (text).safe();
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
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    const float enableFallback = switchValue (*enableParam) >= 0.5f ? 1.0f : 0.0f;
    const double enable = numberAttribute (*xml, enableAttribute, enableFallback);
    enableParam->setValueNotifyingHost (finiteOr (enable, enableFallback));

    const std::pair<juce::AudioParameterFloat*, const char*> gains[] {
        { phaseParam1, gain1Attribute }, { phaseParam2, gain2Attribute }, { phaseParam3, gain3Attribute }
    };

    for (const auto& [param, attribute] : gains)
    {
        const float current = param->get();
        const double value = numberAttribute (*xml, attribute, current);
        param->setValueNotifyingHost (finiteOr (value, current));
    }
}

void PrismoraAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
