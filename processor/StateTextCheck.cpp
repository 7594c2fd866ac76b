#include "StateTextCheck.h"
#include "StateLimits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace prismora::state
{
namespace
{
    constexpr int maxNesting = 64;       // ours nests no element at all
    constexpr int maxReferences = 64;    // ours writes no reference at all

    // The framework's XML reader trusts its text: it recurses once per nested
    // element; it loops forever on a processing instruction followed by text
    // inside an element; a character reference that is cut off or malformed
    // makes it step over whatever follows (the end of the text included);
    // each reference in an attribute value costs a copy of the value so far;
    // it expands entities of a document type declaration without a limit;
    // and a text that ends early gives the element read so far, no error.
    // Ours writes none of that, so the reader only gets text that this check
    // finds plain and complete, walking it as the framework's reader does:
    // - comments, processing instructions and CDATA sections open nothing,
    //   and each ends before the text does;
    // - a tag is a name, then name="value" or name='value' attributes, then
    //   > or />, with blanks in between and nothing else (no markup in a tag),
    //   and it ends before the text does;
    // - inside an element, every & starts a complete reference that the
    //   reader reads exactly, few of them, and a processing instruction is
    //   followed by markup;
    // - no document type declaration, at most maxNesting levels, and every
    //   element closed by the end of the text;
    // - at most the elements and attributes that StateLimits.h allows.
    class TextCheck
    {
    public:
        explicit TextCheck (std::string_view textToCheck) : text (textToCheck) {}

        bool readable()
        {
            while (pos < text.size())
                if (! (text[pos] == '<' ? markup() : character()))
                    return false;

            return depth == 0;
        }

    private:
        const std::string_view text;
        size_t pos = 0;
        int depth = 0, references = 0, elements = 0, attributes = 0;
        bool afterInstruction = false;   // nothing but blanks and comments since one

        static bool isBlank (char c)    { return c == ' ' || (c >= '\t' && c <= '\r'); }
        static bool isNameChar (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                                   || c == '_' || c == '-' || c == ':' || c == '.'; }

        char at (size_t i) const                { return i < text.size() ? text[i] : '\0'; }
        bool startsWith (std::string_view s) const { return pos < text.size() && text.substr (pos, s.size()) == s; }
        bool atEnd() const                      { return pos >= text.size(); }
        void skipBlanks()                       { while (isBlank (at (pos))) ++pos; }
        void skipName()                         { while (isNameChar (at (pos))) ++pos; }

        // False when the terminator never comes: the text was cut short.
        bool skipPast (std::string_view terminator)
        {
            const auto found = text.find (terminator, pos);

            if (found == std::string_view::npos)
                return false;

            pos = found + terminator.size();
            return true;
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
            if (startsWith ("<!--"))  { pos += 4; return skipPast ("-->"); }
            if (startsWith ("<?"))    { pos += 2; afterInstruction = depth > 0; return skipPast ("?>"); }

            afterInstruction = false;

            if (startsWith ("<![CDATA["))
            {
                pos += 9;
                return ++elements <= statelimits::maxElements && skipPast ("]]>");
            }

            if (startsWith ("</"))
            {
                const auto close = text.find ('>', pos);

                if (close == std::string_view::npos)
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

            if (! isNameChar (at (pos)) || ++depth > maxNesting || ++elements > statelimits::maxElements)
                return false;

            skipName();

            for (;;)
            {
                skipBlanks();

                if (atEnd())              return false;
                if (text[pos] == '>')     { ++pos; return true; }
                if (startsWith ("/>"))    { pos += 2; --depth; return true; }

                if (! isNameChar (text[pos]) || ++attributes > statelimits::maxAttributes)
                    return false;

                skipName();
                skipBlanks();

                if (at (pos) != '=')
                    return false;

                ++pos;
                skipBlanks();

                const char quote = at (pos++);

                if (quote != '"' && quote != '\'')
                    return false;

                while (! atEnd() && text[pos] != quote)
                    if (text[pos] != '&')
                        ++pos;
                    else if (! reference())
                        return false;

                if (atEnd())
                    return false;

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
}

bool isReadableStateText (std::string_view text)
{
    return TextCheck (text).readable();
}
}
