// The saved state byte for byte, every way of reading it, and a corpus of
// damaged blobs that must be applied whole or not at all.

#include <PrismoraAudioProcessor.h>

#include "DamagedStates.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using prismora::damaged::Bytes;
    using prismora::damaged::blobOf;

    // Each blob's text begins with this XML declaration and one space before the root element.
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";

    // Writes length into bytes 4 to 7, least significant byte first, so 130 becomes 130, 0, 0, 0;
    // the blob must already hold at least 8 bytes.
    Bytes withLengthField (Bytes blob, juce::uint32 length)
    {
        for (int i = 0; i < 4; ++i)
            blob[(size_t) (4 + i)] = (unsigned char) (length >> (8 * i));
        return blob;
    }

    // Skips the 8-byte header and the final terminator, so a 125-byte block gives its 116
    // characters of XML; the block needs at least 9 bytes.
    std::string textOf (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    // Copies the block into a byte vector so it compares directly with what blobOf builds.
    Bytes bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const unsigned char*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    // Counts what the host would hear: one call per parameter change.
    struct NotificationCounter : juce::AudioProcessorListener
    {
        // Indexed by parameter index; at() throws for any index outside 0 to 3, so an unexpected
        // parameter fails the test at once.
        std::array<int, 4> perParameter {};

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++perParameter.at ((size_t) index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int total() const { return perParameter[0] + perParameter[1] + perParameter[2] + perParameter[3]; }
    };

    // Gains as the parameters hold them: on the 0.001 grid.
    float onGrid (float gain) { return juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f).snapToLegalValue (gain); }

    // Parameter values as one comparable record: the switch as its raw normalised value, the gains
    // as real values.
    struct Values
    {
        float enable, gain1, gain2, gain3;
        bool operator== (const Values& o) const
        {
            // The switch is compared exactly, so 0.6 and 1.0 differ; gains are compared after
            // snapping to the 0.001 grid, so any two floats that snap to the same point count as
            // equal.
            return enable == o.enable && onGrid (gain1) == onGrid (o.gain1)
                && onGrid (gain2) == onGrid (o.gain2) && onGrid (gain3) == onGrid (o.gain3);
        }
    };

    std::ostream& operator<< (std::ostream& os, const Values& v)
    {
        return os << "{ " << v.enable << ", " << v.gain1 << ", " << v.gain2 << ", " << v.gain3 << " }";
    }

    // The switch is read through the base class's getValue, not get(), so a stored 0.6 or 0.7
    // stays visible instead of collapsing to on.
    Values valuesOf (PrismoraAudioProcessor& p)
    {
        return { static_cast<juce::AudioProcessorParameter*> (p.enableParam)->getValue(), p.phaseParam1->get(), p.phaseParam2->get(), p.phaseParam3->get() };
    }

    // Each call notifies listeners, which is why readState attaches its counter only after the
    // starting values are set.
    void setValues (PrismoraAudioProcessor& p, Values v)
    {
        p.enableParam->setValueNotifyingHost (v.enable);
        p.phaseParam1->setValueNotifyingHost (v.gain1);
        p.phaseParam2->setValueNotifyingHost (v.gain2);
        p.phaseParam3->setValueNotifyingHost (v.gain3);
    }

    // Hands the reader a heap copy of exactly the given size, so that the
    // address sanitizer sees any read past it.
    NotificationCounter readState (PrismoraAudioProcessor& p, const Bytes& bytes, int sizeInBytes)
    {
        NotificationCounter counter;
        p.addListener (&counter);

        // An empty blob still gets one byte of storage, while sizeInBytes is passed to the reader
        // unchanged.
        std::unique_ptr<unsigned char[]> exact (new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)]);
        if (! bytes.empty())
            std::memcpy (exact.get(), bytes.data(), bytes.size());

        // sizeInBytes may differ from the copy's size, negative or smaller so as to cut the text,
        // so the reader must go by the size it is given.
        p.setStateInformation (exact.get(), sizeInBytes);
        // The listener is removed before the local counter is returned, so the processor never
        // keeps a pointer to it.
        p.removeListener (&counter);
        return counter;
    }

    NotificationCounter readState (PrismoraAudioProcessor& p, const Bytes& bytes)
    {
        return readState (p, bytes, (int) bytes.size());
    }

    // For example element ("") gives the declaration and <MYPLUGINSETTINGS />, and another tag
    // builds a foreign root element.
    std::string element (const std::string& attributes, const std::string& tag = "MYPLUGINSETTINGS")
    {
        return declaration + "<" + tag + " " + attributes + "/>";
    }

    // Starting values unlike those in the valid blob, so a field the reader leaves alone shows in
    // the result.
    const Values start { 1.0f, 0.111f, 0.222f, 0.333f };
}

TEST (SavedState, DefaultStateIsThe125ByteBlob)
{
    PrismoraAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <MYPLUGINSETTINGS kvEnable="1" kvParam1="0.0" kvParam2="0.0" kvParam3="0.0"/>)";
    // The expected text is measured first, so a slip in the literal shows as its own failure.
    ASSERT_EQ (text.size(), 116u);
    // 125 bytes are the 116 characters plus the 8-byte header and one terminating byte.
    EXPECT_EQ (block.getSize(), 125u);
    const auto bytes = bytesOf (block);
    EXPECT_EQ (bytes, blobOf (text));

    // The header is pinned byte for byte on its own, not only through blobOf.
    const Bytes head { 0x56, 0x43, 0x32, 0x21, 0x74, 0x00, 0x00, 0x00 };
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 8), head);
}

TEST (SavedState, ExampleStateIsThe139ByteBlob)
{
    PrismoraAudioProcessor p;
    // 0.3 cannot be held exactly as a float, so its text below shows the float widened to double.
    setValues (p, { 0.0f, 0.5f, 0.3f, 1.0f });

    // Whatever the block held before is replaced.
    juce::MemoryBlock block (1000, true);
    block.fillWith (0xAB);
    p.getStateInformation (block);

    // 139 = 130 characters of text + 8 header bytes + 1 terminator.
    EXPECT_EQ (block.getSize(), 139u);
    EXPECT_EQ (bytesOf (block),
               blobOf (declaration + R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1="0.5" kvParam2="0.300000011920929" kvParam3="1.0"/>)"));
    // Byte 4 is the lowest byte of the length field, which here holds the 130 characters of text
    // without the terminator.
    EXPECT_EQ (block[4], (char) 130);
}

TEST (SavedState, GainTextsCarryTheSinglePrecisionValue)
{
    struct Row { float gain; const char* text; };
    // Each gain is written as the float widened to double with all its digits: 0.3f becomes
    // 0.300000011920929, while values exact in binary, such as 0.5 and 0.25, stay short and whole
    // numbers keep .0.
    const Row rows[] {
        { 0.0f, "0.0" }, { 1.0f, "1.0" }, { 0.5f, "0.5" }, { 0.25f, "0.25" },
        { 0.3f, "0.300000011920929" }, { 0.123f, "0.1230000033974648" },
        { 0.05f, "0.05000000074505806" }, { 0.001f, "0.001000000047497451" },
    };

    PrismoraAudioProcessor p;

    for (const auto& row : rows)
    {
        // kvParam3 is the last attribute, so the expected text is compared against the end of the
        // XML.
        p.phaseParam3->setValueNotifyingHost (row.gain);
        juce::MemoryBlock block;
        p.getStateInformation (block);

        const auto expected = std::string (R"(kvParam3=")") + row.text + R"("/>)";
        const auto text = textOf (block);
        EXPECT_EQ (text.substr (text.size() - expected.size()), expected) << row.gain;
    }
}

TEST (SavedState, SwitchIsWrittenAsOneOrZero)
{
    struct Row { float value; const char* text; };
    // 0.5 itself counts as on; NaN is written as 0.
    const Row rows[] { { 0.7f, "1" }, { 0.5f, "1" }, { 0.3f, "0" }, { std::nanf (""), "0" } };

    PrismoraAudioProcessor p;

    for (const auto& row : rows)
    {
        p.enableParam->setValueNotifyingHost (row.value);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        EXPECT_NE (textOf (block).find (std::string ("kvEnable=\"") + row.text + "\""), std::string::npos) << row.value;
    }
}

TEST (SavedState, RoundTripKeepsEveryValueAndNotifiesAll)
{
    struct Row { Values written; Values read; };
    // The first row sets the switch to 0.7 and reads back 1.0, because only 1 or 0 reaches the
    // blob; gains on the grid survive exactly.
    const Row rows[] {
        { { 0.7f, 0.123f, 0.5f, 1.0f }, { 1.0f, 0.123f, 0.5f, 1.0f } },
        { { 0.3f, 0.001f, 0.999f, 0.0f }, { 0.0f, 0.001f, 0.999f, 0.0f } },
        { { 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& row : rows)
    {
        // Separate writer and reader, so nothing but the blob carries values across.
        PrismoraAudioProcessor writer, reader;
        setValues (writer, row.written);
        juce::MemoryBlock block;
        // Written through the program-state call and read through setStateInformation, so both
        // entry points must share one format.
        writer.getCurrentProgramStateInformation (block);

        // The reader starts from values unlike the written ones, so every match must come from the
        // blob.
        setValues (reader, start);
        const auto counter = readState (reader, bytesOf (block));
        EXPECT_EQ (valuesOf (reader), row.read);
        // Each parameter is notified exactly once per applied blob.
        EXPECT_EQ (counter.perParameter, (std::array<int, 4> { 1, 1, 1, 1 }));

        // The program-state call takes the same blob.
        PrismoraAudioProcessor viaProgram;
        viaProgram.setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (valuesOf (viaProgram), row.read);
    }
}

// Every way the reader can take a blob, from the starting values
// { on, 0.111, 0.222, 0.333 } unless a row starts with the switch off.
TEST (SavedState, ReaderCases)
{
    // kvParam3 is written as 1 without .0, so the reader must take number texts it would not write
    // itself.
    const auto valid = blobOf (element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1")"));
    const Values validValues { 0.0f, 0.5f, 0.25f, 1.0f };

    auto firstByteChanged = valid;
    // Flipping the lowest bit of the first byte breaks the header, and the row expects rejection.
    firstByteChanged[0] ^= 0x01;

    // A length field far beyond the data; the row expects the blob applied, so the reader goes by
    // the bytes it actually has.
    auto lengthBeyondData = withLengthField (valid, 0x7FFFFFFF);
    auto missingTerminator = valid;
    // Dropping the last byte removes the terminator; the blob is still applied.
    missingTerminator.pop_back();

    // A NUL inside kvParam1's value ends the text there with the quote still open, so the blob is
    // rejected.
    auto nulInsideValue = blobOf (element (R"(kvEnable="0" kvParam1="0.5)" + std::string (1, '\0') + R"(" kvParam2="0.25")"));
    // The text ends at the NUL after a complete element, so the junk behind it is never read and
    // the blob applies.
    auto nulAfterElement = blobOf (element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1")")
                                   + std::string (1, '\0') + "<junk");

    // 100000 opening tags that never close; the reader refuses this depth.
    std::string deep = declaration + R"(<MYPLUGINSETTINGS kvEnable="0">)";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // 200 children, each with /> inside a quoted value, which must not end the tag early; this
    // blob applies.
    std::string manyChildren = declaration + R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1">)";
    for (int i = 0; i < 200; ++i)
        manyChildren += R"(<c v="/>"/>)";
    manyChildren += "</MYPLUGINSETTINGS>";

    // 1000 real closing tags, each followed by one hidden in a comment, come before the deep
    // nesting; they do not offset the 100000 openings, and the blob is still rejected.
    std::string deepAfterClosing = declaration + R"(<MYPLUGINSETTINGS kvEnable="0">)";
    for (int i = 0; i < 1000; ++i)
        deepAfterClosing += "</a><!-- </a> -->";
    for (int i = 0; i < 100000; ++i)
        deepAfterClosing += "<a>";

    struct Row
    {
        const char* name;
        Bytes blob;
        int sizeInBytes;          // -1: the blob's size
        // Starts the row with the switch off, which shows whether a blob without kvEnable keeps
        // the current switch.
        bool startOff;
        // Applied means all four parameters notified once and set; otherwise nothing may change
        // and nothing be notified.
        bool applied;
        Values expected;          // when applied
    };

    // Rejected: blobs of at most 9 bytes, a negative size, a changed header, a length field of 0,
    // with its top bit set or cutting the text, a size cutting the text, non-XML, another root, a
    // NUL in a value, too deep nesting and any document type. Applied: a length past the data, no
    // terminator, any tag case, no declaration. Attribute names must match exactly and a missing
    // one keeps its value; true reads 0, 0.6 stays 0.6; 1.7 clamps to 1, -0.2 to 0, abc and the
    // empty text give 0; NaN, 1e400 and -inf keep the value.
    const Row rows[] {
        { "empty",                       {},                                   -1, false, false, {} },
        { "8 bytes",                     Bytes (valid.begin(), valid.begin() + 8), -1, false, false, {} },
        { "9 bytes, empty text",         blobOf (""),                          -1, false, false, {} },
        { "negative size",               valid,                                -5, false, false, {} },
        { "first byte changed",          firstByteChanged,                     -1, false, false, {} },
        { "length field 0",              withLengthField (valid, 0),           -1, false, false, {} },
        { "length field top bit set",    withLengthField (valid, 0x80000074u), -1, false, false, {} },
        { "length field beyond the data", lengthBeyondData,                    -1, false, true, validValues },
        { "no terminating zero",         missingTerminator,                    -1, false, true, validValues },
        { "length field cuts the text",  withLengthField (valid, 60),          -1, false, false, {} },
        { "size cuts the text",          valid, (int) valid.size() - 10,           false, false, {} },
        { "not XML",                     blobOf ("kvEnable=0 kvParam1=0.5"),   -1, false, false, {} },
        { "another element",             blobOf (element (R"(kvEnable="0" kvParam1="0.5")", "OTHERSETTINGS")), -1, false, false, {} },
        { "tag in lower case",           blobOf (element (R"(kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1")", "mypluginsettings")), -1, false, true, validValues },
        { "no declaration",              blobOf (R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1"/>)"), -1, false, true, validValues },
        { "NUL inside a value",          nulInsideValue,                       -1, false, false, {} },
        { "NUL after the element",       nulAfterElement,                      -1, false, true, validValues },
        { "nested too deep",             blobOf (deep),                        -1, false, false, {} },
        { "nested too deep after closing tags", blobOf (deepAfterClosing),     -1, false, false, {} },
        { "many empty children",         blobOf (manyChildren),                -1, false, true, validValues },
        // The framework expands this entity into itself until the stack runs out.
        { "document type with a self-expanding entity",
          blobOf (declaration + R"(<!DOCTYPE MYPLUGINSETTINGS [<!ENTITY a "&xa;">]><MYPLUGINSETTINGS kvEnable="&a;" kvParam1="0.5"/>)"),
          -1, false, false, {} },
        { "harmless document type",
          blobOf (declaration + R"(<!DOCTYPE MYPLUGINSETTINGS><MYPLUGINSETTINGS kvEnable="0" kvParam1="0.5"/>)"),
          -1, false, false, {} },
        { "comments and instructions",
          blobOf (declaration + R"(<!-- saved --><?app x?><MYPLUGINSETTINGS kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1"><!-- </a></a> --><![CDATA[</a><a>]]></MYPLUGINSETTINGS>)"),
          -1, false, true, validValues },
        { "other attributes, children and text ignored",
          blobOf (declaration + R"(<MYPLUGINSETTINGS x="2" kvEnable="0" kvParam1="0.5" kvParam2="0.25" kvParam3="1">text<kvParam1 kvParam1="0.9"/></MYPLUGINSETTINGS>)"),
          -1, false, true, validValues },
        { "attribute name in another case", blobOf (element (R"(kvEnable="0" kvparam1="0.5" kvParam2="0.25" kvParam3="1")")), -1, false, true, { 0.0f, 0.111f, 0.25f, 1.0f } },
        { "no kvParam2",                 blobOf (element (R"(kvEnable="0" kvParam1="0.5" kvParam3="1")")), -1, false, true, { 0.0f, 0.5f, 0.222f, 1.0f } },
        { "no kvEnable, switch on",      blobOf (element (R"(kvParam1="0.5")")), -1, false, true, { 1.0f, 0.5f, 0.222f, 0.333f } },
        { "no kvEnable, switch off",     blobOf (element (R"(kvParam1="0.5")")), -1, true,  true, { 0.0f, 0.5f, 0.222f, 0.333f } },
        { "no attributes at all",        blobOf (element ("")),                -1, false, true, start },
        { "switch text true",            blobOf (element (R"(kvEnable="true")")), -1, false, true, { 0.0f, 0.111f, 0.222f, 0.333f } },
        { "switch text 0.6",             blobOf (element (R"(kvEnable="0.6")")), -1, true,  true, { 0.6f, 0.111f, 0.222f, 0.333f } },
        { "switch text with blanks",     blobOf (element (R"(kvEnable="  0")")), -1, false, true, { 0.0f, 0.111f, 0.222f, 0.333f } },
        { "gain texts out of range",     blobOf (element (R"(kvParam1="1.7" kvParam2="-0.2" kvParam3="1e400")")), -1, false, true, { 1.0f, 1.0f, 0.0f, 0.333f } },
        { "gain texts off the grid",     blobOf (element (R"(kvParam1="0.12345" kvParam2=" 0.0004" kvParam3="0.9996")")), -1, false, true, { 1.0f, 0.123f, 0.0f, 1.0f } },
        { "gain texts not numbers",      blobOf (element (R"(kvParam1="abc" kvParam2="" kvParam3="-inf")")), -1, false, true, { 1.0f, 0.0f, 0.0f, 0.333f } },
        { "not-a-number keeps the value", blobOf (element (R"(kvEnable="nan" kvParam1="NaN" kvParam2="-nan" kvParam3="0.5")")), -1, true, true, { 0.0f, 0.111f, 0.222f, 0.5f } },
        { "not-a-number switch, on",     blobOf (element (R"(kvEnable="nan")")), -1, false, true, start },
        { "complete UTF-8 elsewhere",    blobOf (element (R"(name="日本語 é 🎵" kvParam1="0.5")")), -1, false, true, { 1.0f, 0.5f, 0.222f, 0.333f } },
        { "broken UTF-8 elsewhere",      blobOf (element ("name=\"\xF0\x9F\" x=\"\xC3\" y=\"\x80\xFF\" kvParam1=\"0.5\"")), -1, false, true, { 1.0f, 0.5f, 0.222f, 0.333f } },
    };

    // One processor serves every row; each row first resets it to its starting values.
    PrismoraAudioProcessor p;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto startValues = start;
        if (row.startOff)
            startValues.enable = 0.0f;
        setValues (p, startValues);

        // A size of -1 in the row stands for the blob's own size.
        const auto counter = readState (p, row.blob, row.sizeInBytes == -1 ? (int) row.blob.size() : row.sizeInBytes);

        if (row.applied)
        {
            EXPECT_EQ (valuesOf (p), row.expected);
            // An applied blob notifies all four parameters once each, even when, as with no
            // attributes at all, every value stays where it was.
            EXPECT_EQ (counter.perParameter, (std::array<int, 4> { 1, 1, 1, 1 }));
        }
        else
        {
            // A rejected blob leaves every value as it started and notifies nothing, so no part of
            // it is applied.
            EXPECT_EQ (valuesOf (p), startValues);
            EXPECT_EQ (counter.total(), 0);
        }
    }
}

TEST (SavedState, NullDataChangesNothing)
{
    PrismoraAudioProcessor p;
    setValues (p, start);
    // A null pointer with a nonzero size is turned away before anything changes.
    p.setStateInformation (nullptr, 125);
    EXPECT_EQ (valuesOf (p), start);
}

// A multi-byte UTF-8 sequence cut off by the end of the text. The XML reader
// steps over a sequence by its first byte alone, so it must never see one:
// every padding puts the cut sequence against the end of a differently sized
// buffer, and the sanitizer build checks that nothing reads past it.
TEST (SavedState, CutMultiByteSequenceAtTheEndIsRejectedSafely)
{
    PrismoraAudioProcessor p;
    // Lead bytes of two-, three- and four-byte sequences, alone or with part of their continuation
    // bytes, bytes that can never lead, and lead bytes followed by a plain letter.
    const char* cuts[] { "\xF0", "\xF0\x9F", "\xF0\x9F\x8E", "\xE6", "\xE6\x97", "\xC3", "\xFF", "\xF8\x80\x80", "\xF0" "A", "\xE6" "A" };

    for (const char* cut : cuts)
        for (int padding = 0; padding < 8; ++padding)
        {
            SCOPED_TRACE (testing::Message() << "cut " << testing::PrintToString (std::string (cut)) << ", padding " << padding);
            // The first 30 characters of the element are <MYPLUGINSETTINGS kvEnable="0", so the
            // text ends in an open kvParam1 value holding the padding and then the cut bytes.
            const auto text = element (R"(kvEnable="0")").substr (0, declaration.size() + 30)
                            + R"( kvParam1=")" + std::string ((size_t) padding, ' ') + cut;

            for (bool terminated : { true, false })
            {
                auto blob = blobOf (text);
                // Without the terminator the cut bytes are the very last bytes of the heap copy.
                if (! terminated)
                    blob.pop_back();

                setValues (p, start);
                const auto counter = readState (p, blob);
                // The tag never closes, so with or without the terminator nothing is applied.
                EXPECT_EQ (counter.total(), 0);
                EXPECT_EQ (valuesOf (p), start);
            }
        }
}

// Truncations, bit flips, overwritten bytes and random data: each blob is
// applied whole (all four parameters notified once, legal values) or not at
// all (nothing notified, nothing changed).
TEST (SavedState, DamagedBlobsAreAllOrNothing)
{
    std::vector<Bytes> corpus;

    // Three writer-made blobs: the default state, the example state and a third with small gains.
    std::vector<Bytes> originals;
    {
        PrismoraAudioProcessor p;
        juce::MemoryBlock block;
        p.getStateInformation (block);
        originals.push_back (bytesOf (block));
        setValues (p, { 0.0f, 0.5f, 0.3f, 1.0f });
        p.getStateInformation (block);
        originals.push_back (bytesOf (block));
        setValues (p, { 1.0f, 0.001f, 0.123f, 0.05f });
        p.getStateInformation (block);
        originals.push_back (bytesOf (block));
    }

    // Small forms of what has hurt the framework's readers: markup in a tag
    // hiding nesting, an instruction then text, references, number texts.
    for (const auto& hostile : {
             declaration + R"(<w <? " ?>><a><a><a><a><a><a><a><a><v <!-- ' -->>)",
             declaration + R"(<MYPLUGINSETTINGS kvEnable="0" <!-- " --> kvParam1="0.5"/>)",
             declaration + R"(<MYPLUGINSETTINGS kvEnable="1" kvParam1="0.5"><?p?> <!-- --> x</MYPLUGINSETTINGS>)",
             element (R"(kvEnable="&#x30;" kvParam1="&#48;.5" kvParam2="&amp;" kvParam3="&#x3b1;" x="&lt;&gt;&quot;&apos;")"),
             element (R"(kvEnable="1e4294967296" kvParam1="1e300" kvParam2="-inf" kvParam3="1e-4294967296")"),
             declaration + R"(<MYPLUGINSETTINGS kvEnable="0" kvParam1="0.5"><!-- " --><c v="&lt;"/>&#x41;<?p?><d/></MYPLUGINSETTINGS>)" })
        originals.push_back (blobOf (hostile));

    // A fixed seed makes the corpus the same on each run, so a failing blob index can be
    // reproduced.
    juce::Random random (20261214);

    for (const auto& original : originals)
    {
        // Every prefix from empty to whole: n + 1 blobs for an n-byte original.
        for (size_t length = 0; length <= original.size(); ++length)
            corpus.emplace_back (original.begin(), original.begin() + (long) length);

        // Every single-bit flip: 8n blobs for an n-byte original.
        for (size_t bit = 0; bit < original.size() * 8; ++bit)
        {
            auto flipped = original;
            flipped[bit / 8] ^= (unsigned char) (1u << (bit % 8));
            corpus.push_back (flipped);
        }

        for (int i = 0; i < 500; ++i)
        {
            auto damaged = original;
            // nextInt (n) gives 0 to n - 1, so 1 to 4 bytes are overwritten at random positions.
            for (int n = 1 + random.nextInt (4); --n >= 0;)
                damaged[(size_t) random.nextInt ((int) damaged.size())] = (unsigned char) random.nextInt (256);
            // About half the time the blob is then cut or extended to a random length below the
            // original size plus 40, new bytes all taking one random value.
            if (random.nextBool())
                damaged.resize ((size_t) random.nextInt ((int) original.size() + 40), (unsigned char) random.nextInt (256));
            corpus.push_back (damaged);
        }
    }

    for (int i = 0; i < 300; ++i)
    {
        // Pure noise of 0 to 299 bytes.
        Bytes noise ((size_t) random.nextInt (300));
        for (auto& b : noise)
            b = (unsigned char) random.nextInt (256);
        // Some noise of at least 8 bytes gets the default state's real header, so not all of it is
        // turned away at the header.
        if (noise.size() >= 8 && random.nextBool())
            std::memcpy (noise.data(), originals[0].data(), 8);
        corpus.push_back (noise);
    }

    PrismoraAudioProcessor p;
    int applied = 0;

    for (size_t i = 0; i < corpus.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "blob " << i << " of " << corpus.size() << ", " << corpus[i].size() << " bytes");
        setValues (p, start);
        const auto counter = readState (p, corpus[i]);
        const auto after = valuesOf (p);

        // No notification marks a rejected blob, and then every value must still equal start.
        if (counter.total() == 0)
        {
            ASSERT_EQ (after, start);
            continue;
        }

        ++applied;
        // Otherwise the blob counts as applied, and each parameter must have been notified exactly
        // once.
        ASSERT_EQ (counter.perParameter, (std::array<int, 4> { 1, 1, 1, 1 }));

        // Whatever the damage, gains land in 0 to 1 and the switch's raw value is a finite number.
        for (float gain : { after.gain1, after.gain2, after.gain3 })
        {
            ASSERT_GE (gain, 0.0f);
            ASSERT_LE (gain, 1.0f);
        }
        ASSERT_FALSE (std::isnan (after.enable));
        ASSERT_TRUE (std::isfinite (after.enable));
    }

    // The corpus exercises both outcomes.
    EXPECT_GT (applied, 0);
    // Both outcomes must occur, or the corpus would check only one of them.
    EXPECT_LT (applied, (int) corpus.size());
}
