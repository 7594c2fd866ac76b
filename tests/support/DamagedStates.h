#pragma once

// Damaged saved states, one row per way a damaged session has hurt a host,
// shared by every entry point that takes a state (the processor, VST3, VST2,
// AAX, Linux and Windows). Plain C++: no framework, so bare hosts use it too.
//
// Each row starts from `startState()` applied first. A refused row leaves
// that state as it was; an accepted row leaves `expected`.

#include "../../processor/StateLimits.h"   // plain C++ too

#include <cstdint>
#include <string>
#include <vector>

namespace prismora::damaged
{
    using Bytes = std::vector<unsigned char>;

    struct Values
    {
        float enable, gain1, gain2, gain3;
    };

    // What startState() sets: every value distinct and exact in float.
    inline constexpr Values startValues { 1.0f, 0.25f, 0.5f, 0.75f };

    inline const std::string& declaration()
    {
        static const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> )";
        return text;
    }

    // Magic "VC2!", length of the text, the text, one zero byte.
    inline Bytes blobOf (const std::string& text)
    {
        Bytes blob;

        for (const auto word : { 0x21324356u, (std::uint32_t) text.size() })
            for (int shift = 0; shift < 32; shift += 8)
                blob.push_back ((unsigned char) (word >> shift));

        blob.insert (blob.end(), text.begin(), text.end());
        blob.push_back (0);
        return blob;
    }

    inline std::string element (const std::string& attributes, const std::string& content = {})
    {
        if (content.empty())
            return declaration() + "<MYPLUGINSETTINGS " + attributes + "/>";

        return declaration() + "<MYPLUGINSETTINGS " + attributes + ">" + content + "</MYPLUGINSETTINGS>";
    }

    inline std::string repeated (const std::string& piece, int count)
    {
        std::string text;
        text.reserve (piece.size() * (size_t) count);

        for (int i = 0; i < count; ++i)
            text += piece;

        return text;
    }

    // `count` attributes or empty elements, each name distinct: the
    // framework's reader files every new name in a pool of its own.
    inline std::string distinctAttributes (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"0\"";

        return text;
    }

    inline std::string distinctElements (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += "<e" + std::to_string (i) + "/>";

        return text;
    }

    // Attributes that read as readValues.
    inline const char* readAttributes() { return R"(kvEnable="0" kvParam1="0.125" kvParam2="0.625" kvParam3="1")"; }
    inline constexpr Values readValues { 0.0f, 0.125f, 0.625f, 1.0f };

    // A state at every limit of the reader at once: the most elements and
    // attributes, each name distinct, text filling the largest blob, and
    // `extraBytes` more of that text.
    inline std::string largestState (size_t extraBytes = 0)
    {
        using namespace statelimits;
        const auto attributes = readAttributes() + distinctAttributes (maxAttributes - 4);
        const auto children = distinctElements (maxElements - 1);
        const auto frame = element (attributes, children + "x").size() - 1;
        return element (attributes, children + std::string (maxBlobBytes - 9 - frame + extraBytes, 'x'));
    }

    inline Bytes startState()
    {
        return blobOf (element (R"(kvEnable="1" kvParam1="0.25" kvParam2="0.5" kvParam3="0.75")"));
    }

    struct Row
    {
        const char* name;
        Bytes blob;
        bool accepted;       // false: every value stays at startValues
        Values expected;     // when accepted
    };

    // Rows for the processor's own reader. Formats that wrap the blob in a
    // record of their own wrap these bytes.
    inline std::vector<Row> rows()
    {
        const auto refused = [] (const char* name, const std::string& text) { return Row { name, blobOf (text), false, startValues }; };
        const auto accepted = [] (const char* name, const std::string& text, Values v) { return Row { name, blobOf (text), true, v }; };

        // A comment or processing instruction inside a tag, holding a quote:
        // a guard that took the quote for a value's start saw depth 2 while
        // the framework's reader nests every element in between.
        const auto hiddenNesting = [] (const std::string& hider)
        {
            return declaration() + "<w " + hider + ">" + repeated ("<a>", 6000) + "<v " + hider + ">";
        };

        const std::string valid = readAttributes();

        return {
            // Texts that end before their document does: the framework's
            // reader gives the element read so far without an error.
            refused ("cut just inside a value", R"(<MYPLUGINSETTINGS kvEnable=")"),
            refused ("cut after a whole attribute", declaration() + R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1="0.125")"),
            refused ("cut after an equals sign", declaration() + R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1=)"),
            refused ("cut after the tag name", declaration() + "<MYPLUGINSETTINGS"),
            refused ("cut inside the end tag", declaration() + "<MYPLUGINSETTINGS " + valid + "></MYPLUGINSETTINGS"),
            refused ("cut inside a comment after the element", element (valid) + "<!-- saved by"),

            // Texts whose size or count of names makes the framework's reader
            // slow, each just over a limit of ours, and the largest we read.
            refused ("one byte over the size limit", largestState (1)),
            refused ("one attribute too many", element (valid + distinctAttributes (statelimits::maxAttributes - 3))),
            refused ("one element too many", element (valid, distinctElements (statelimits::maxElements))),
            refused ("1 MiB of distinct attribute names", element (valid + distinctAttributes (100000))),
            accepted ("largest state, every limit reached", largestState(), readValues),

            // Nesting hidden from a depth count.
            refused ("comment with a quote inside a tag hides nesting", hiddenNesting (R"(<!-- " -->)")),
            refused ("instruction with a quote inside a tag hides nesting", hiddenNesting (R"(<? " ?>)")),
            refused ("apostrophe inside a tag's comment hides nesting", hiddenNesting ("<!-- ' -->")),

            // A processing instruction followed by text; entity-dense values.
            refused ("instruction then text", declaration() + "<a><?p?>x</a>"),
            refused ("instruction then text in our element",
                     element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.5" kvParam3="0.5")", "<?p?>x")),
            // (Dense enough to cost, small enough to pass the size limit.)
            refused ("value dense with entities",
                     element (R"(kvEnable="0" kvParam1=")" + repeated ("&amp;", 12000) + R"(")")),
            refused ("text dense with entities",
                     element (R"(kvEnable="0")", repeated ("&lt;", 15000))),

            // Markup inside a tag; an instruction followed by text after a comment.
            refused ("comment inside our tag",
                     declaration() + R"(<MYPLUGINSETTINGS kvEnable="0" <!-- c --> kvParam1="0.5"/>)"),
            refused ("instruction, comment, then text",
                     element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.5" kvParam3="0.5")", "<?p?> <!-- c -->x")),

            // References the framework's reader misreads: one that swallows the
            // closing quote, a name that is markup, and one more than allowed.
            refused ("reference that swallows the closing quote",
                     element (R"(kvEnable="&#1" kvParam1="0.5" kvParam2="0.5" kvParam3="0.5")")),
            refused ("entity named like markup",
                     element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.5" kvParam3="0.5")", "&<c/>;")),
            refused ("reference to no character", element (R"(kvEnable="&#0;" kvParam1="0.5")")),
            refused ("sixty-five references",
                     element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.5" kvParam3="0.5" other=")" + repeated ("&amp;", 65) + R"(")")),

            // A reference cut off by the end of the text.
            refused ("character reference cut at the end", declaration() + "<a>&#x"),
            refused ("reference cut at the end of our element", declaration() + R"(<MYPLUGINSETTINGS kvEnable="0">&#)"),
            refused ("reference cut inside a value", declaration() + R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1="&am)"),

            // Numbers the framework's reader overflows on, or reads as infinite.
            // No infinity reaches a parameter or the host: the value that
            // cannot be held keeps what the parameter had.
            accepted ("exponent of ten digits", element (R"(kvEnable="0" kvParam1="1e4294967296" kvParam2="0.125" kvParam3="1")"),
                      { 0.0f, 0.25f, 0.125f, 1.0f }),
            accepted ("negative exponent of ten digits", element (R"(kvEnable="0" kvParam1="1e-4294967296" kvParam2="0.125" kvParam3="1")"),
                      { 0.0f, 0.0f, 0.125f, 1.0f }),
            accepted ("switch exponent of ten digits", element (R"(kvEnable="1e4294967296" kvParam1="-1e-99999999999")"),
                      { 1.0f, 0.0f, 0.5f, 0.75f }),
            accepted ("infinite switch", element (R"(kvEnable="inf" kvParam1="0.125" kvParam2="0.125" kvParam3="0.125")"),
                      { 1.0f, 0.125f, 0.125f, 0.125f }),
            accepted ("negative infinite switch", element (R"(kvEnable="-inf" kvParam1="0.125")"),
                      { 1.0f, 0.125f, 0.5f, 0.75f }),
            accepted ("switch infinite in single precision", element (R"(kvEnable="1e300" kvParam1="0")"),
                      { 1.0f, 0.0f, 0.5f, 0.75f }),
            accepted ("gain beyond double range", element (R"(kvEnable="0" kvParam2="1e999")"),
                      { 0.0f, 0.25f, 0.5f, 0.75f }),
            accepted ("gains infinite in single precision", element (R"(kvEnable="0" kvParam1="1e300" kvParam3="-1e300")"),
                      { 0.0f, 0.25f, 0.5f, 0.75f }),

            // What stays valid: comments, children, text, references.
            accepted ("comment, child and text inside our element",
                      element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.125" kvParam3="1")", R"(<!-- a " note --><c v="x"/>text)"),
                      { 0.0f, 0.5f, 0.125f, 1.0f }),
            accepted ("character and entity references in values",
                      element (R"(kvEnable="&#48;" kvParam1="&#x30;.5" kvParam2="0.125" kvParam3="1" other="&amp;&lt;")"),
                      { 0.0f, 0.5f, 0.125f, 1.0f }),
            accepted ("instructions followed by markup",
                      element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.125" kvParam3="1")", "<?p?> <!-- c --><c><?q?></c><?r?>"),
                      { 0.0f, 0.5f, 0.125f, 1.0f }),
            accepted ("sixty-four references",
                      element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.125" kvParam3="1" other=")" + repeated ("&AMP;", 32) + R"(")",
                               repeated ("&#x3C;", 32)),
                      { 0.0f, 0.5f, 0.125f, 1.0f }),
            accepted ("large finite values pass on as read", element (R"(kvEnable="2" kvParam1="5" kvParam2="-3" kvParam3="1e30")"),
                      { 2.0f, 1.0f, 0.0f, 1.0f }),
        };
    }
}
