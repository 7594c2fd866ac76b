/*
 * Builds the byte forms a VST3 component state can take and drives a plugin module with them
 * through its bare interfaces. Endian writers and a hex reader underlie composers that nest a
 * processor blob and its private-data trailer inside a 'CcnK' bank record, then a 'VstW' header,
 * then a 'VST3' preset file. envelopeRows and processorRows vary those layers into named rows,
 * each expecting an accept or a refuse. On the host side, HostObject, HostApplication and
 * ByteStream stand in for host objects, and Instance creates, initialises and connects a component
 * and controller, then restores, saves and reads them. probes lists calls with null, negative or
 * out-of-range arguments; each checks the answer code and, where there is an output, that its
 * junk-filled bytes stay unwritten.
 */
#pragma once

// The VST3 module's guard against damaged states and odd host calls, seen
// from a host: the state forms the VST3 layer reads, built from bytes; rows
// of damaged envelopes; a component and controller driven through the bare
// VST3 interfaces; and a table of host calls with odd arguments. Plain C++
// and the SDK's interface headers only, so the Linux and the Windows tests
// share it (each loads the module its own way and hands in the factory).

#include "DamagedStates.h"
#include "ExpectedIdentity.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace prismora::vst3guard::test
{
    using namespace Steinberg;
    namespace expected = prismora::test::expected;
    using damaged::Bytes;
    using damaged::Values;

    //==============================================================================
    // Bytes

    inline void bigEndian32 (Bytes& b, std::uint32_t v)    { for (int s = 24; s >= 0; s -= 8) b.push_back ((unsigned char) (v >> s)); }
    // Lowest byte first: 0x01020304 appends 04 03 02 01, where bigEndian32 above appends 01 02 03
    // 04.
    inline void littleEndian32 (Bytes& b, std::uint32_t v) { for (int s = 0; s < 32; s += 8) b.push_back ((unsigned char) (v >> s)); }
    // Eight bytes, lowest first, the form of the trailer's size field and of the preset file's
    // offsets and sizes.
    inline void littleEndian64 (Bytes& b, std::uint64_t v) { for (int s = 0; s < 64; s += 8) b.push_back ((unsigned char) (v >> s)); }
    // Byte by byte: GCC 12 misreads a range insert into a small vector as an overflow.
    inline void text (Bytes& b, const std::string& s)      { for (const auto c : s) b.push_back ((unsigned char) c); }
    // Byte by byte, for the same reason as text above.
    inline void append (Bytes& b, const Bytes& more)       { for (const auto c : more) b.push_back (c); }

    // Bytes written as hex digits; blanks between them are skipped.
    inline Bytes fromHex (const std::string& hex)
    {
        // Maps '0'..'9' to 0..9 and, after folding to lower case with 0x20, 'a'..'f' and 'A'..'F'
        // to 10..15. For example, 'C' (0x43) | 0x20 is 'c', and 'c' - 'a' + 10 is 12. Other
        // characters are not checked.
        const auto digit = [] (char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        Bytes b;

        // A non-blank at i joins with the character at i + 1 into one byte, and ++i then skips
        // that second digit, so "4a 55" gives 0x4A, 0x55. The bound i + 1 < size drops a lone
        // digit at the very end.
        for (size_t i = 0; i + 1 < hex.size(); ++i)
        {
            if (hex[i] != ' ')
            {
                b.push_back ((unsigned char) (digit (hex[i]) << 4 | digit (hex[i + 1])));
                ++i;
            }
        }

        return b;
    }

    // Overwrites four bytes in place, highest first, and never grows b, so at + 4 must not pass
    // b.size(). The rows use it to damage the header-length and chunk-size words of a valid state.
    inline void putBigEndian32 (Bytes& b, size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + (size_t) i] = (unsigned char) (v >> (24 - 8 * i));
    }

    // Reads four bytes, highest first, back into a number; Instance::bypassed uses it on offset 12
    // of a saved state.
    inline std::uint32_t bigEndianAt (const Bytes& b, size_t at)
    {
        return (std::uint32_t) b[at] << 24 | (std::uint32_t) b[at + 1] << 16 | (std::uint32_t) b[at + 2] << 8 | b[at + 3];
    }

    // The eight-byte, lowest-first counterpart of putBigEndian32; it also writes in place without
    // growing b.
    inline void putLittleEndian64 (Bytes& b, size_t at, std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            b[at + (size_t) i] = (unsigned char) (v >> (8 * i));
    }

    //==============================================================================
    // The forms the VST3 layer writes and reads

    constexpr size_t wrapperHeaderSize = 16;    // 'VstW', header length 8, version, bypass
    // bankOf's layout: 'CcnK', byte size, kind, 2, plugin code and version (24 bytes), zero
    // padding up to 156, then the chunk-size word, so the chunk itself starts at 160.
    constexpr size_t bankHeaderSize = 160;      // the bank record up to its chunk
    // Offset of the chunk-size word inside a bare bank record; behind the 16-byte header it moves
    // to 172.
    constexpr size_t bankChunkSizeAt = 156;
    // The marker is written without a closing zero, so it takes exactly these 15 bytes at the end
    // of a trailer.
    constexpr size_t markerSize = 15;           // "JUCEPrivateData"

    // The framework's value-tree stream pieces.
    inline void compressedInt (Bytes& b, std::uint32_t magnitude, bool negative = false, int length = 4)
    {
        // First byte: the count of bytes that follow, in its low bits, with 0x80 set for a
        // negative number. Then the magnitude follows, lowest byte first. compressedInt (b, 1,
        // false, 1) gives 01 01. With length 5, the fifth byte is zero, since a 32-bit magnitude
        // only fills four.
        b.push_back ((unsigned char) (length | (negative ? 0x80 : 0)));

        for (int i = 0; i < length; ++i)
            b.push_back (i < 4 ? (unsigned char) (magnitude >> (8 * i)) : 0);
    }

    // A value is its size as a compressed int, then a type byte, 2 for true and 3 for false, so
    // true appends 01 01 02.
    inline void boolValue (Bytes& b, bool v) { compressedInt (b, 1, false, 1); b.push_back (v ? 2 : 3); }

    // The private-data tree as the framework writes it: its type, one
    // property "Bypass", no children.
    inline Bytes bypassTree (bool bypassed)
    {
        // Bytes: type name and zero (16), property count (2), "Bypass" and zero (7), the bool (3),
        // child count (1): 29 in all.
        Bytes tree;
        text (tree, std::string ("JUCEPrivateData") + '\0');
        compressedInt (tree, 1, false, 1);
        text (tree, std::string ("Bypass") + '\0');
        boolValue (tree, bypassed);
        tree.push_back (0);   // no children
        return tree;
    }

    // The same tree with the bypass as a string of these bytes (the
    // framework's writer closes a string with a zero byte).
    inline Bytes bypassTextTree (const Bytes& bytes)
    {
        Bytes tree;
        text (tree, std::string ("JUCEPrivateData") + '\0');
        compressedInt (tree, 1, false, 1);
        text (tree, std::string ("Bypass") + '\0');
        // The value size counts the type byte plus the given bytes, so { 0xE0, 0xA0, 0 } gives
        // size 4. Any closing zero must be among the given bytes, which lets rows leave it out.
        compressedInt (tree, (std::uint32_t) bytes.size() + 1, false, 1);
        tree.push_back (5);   // string
        append (tree, bytes);
        tree.push_back (0);   // no children
        return tree;
    }

    // Eight zero bytes, the tree, its size, the marker.
    inline Bytes trailerOf (const Bytes& tree, std::uint64_t sizeField)
    {
        // Eight zero bytes, the tree, its size as eight lowest-first bytes, then the 15-byte
        // marker. For bypassTree (true) that is 8 + 29 + 8 + 15 = 60 bytes. sizeField lets rows
        // claim a size that differs from the tree's real length.
        Bytes t (8, 0);
        append (t, tree);
        littleEndian64 (t, sizeField);
        text (t, "JUCEPrivateData");
        return t;
    }

    // The sound trailer: the size field equals the tree's own length.
    inline Bytes trailerOf (const Bytes& tree) { return trailerOf (tree, tree.size()); }

    // The byte-size word counts everything after the first eight bytes: 152 plus the chunk. A
    // 100-byte chunk gives a size of 252 in a 260-byte record. kind is exposed so a row can change
    // it.
    inline Bytes bankOf (const Bytes& chunk, std::uint32_t kind = 0x46424368 /* FBCh */)
    {
        Bytes b;
        text (b, "CcnK");
        bigEndian32 (b, (std::uint32_t) (bankHeaderSize - 8 + chunk.size()));
        bigEndian32 (b, kind);
        bigEndian32 (b, 2);
        bigEndian32 (b, (std::uint32_t) expected::pluginCode);
        bigEndian32 (b, (std::uint32_t) expected::versionCode);
        // Zero-fills from byte 24 up to bankChunkSizeAt, so the chunk size always lands at 156 and
        // the chunk at 160.
        b.resize (bankChunkSizeAt, 0);
        bigEndian32 (b, (std::uint32_t) chunk.size());
        append (b, chunk);
        return b;
    }

    // The header length 8 counts the version and bypass words that follow it, so the bank starts
    // at 16. bypassed sets the word at offset 12 that Instance::bypassed reads back. headerLength
    // is exposed so rows can damage it.
    inline Bytes wrapperOf (const Bytes& bank, bool bypassed = false, std::uint32_t headerLength = 8)
    {
        Bytes b;
        text (b, "VstW");
        bigEndian32 (b, headerLength);
        bigEndian32 (b, 1);
        bigEndian32 (b, bypassed ? 1 : 0);
        append (b, bank);
        return b;
    }

    // What the component saves: header, bank, the processor's blob, private data.
    inline Bytes componentState (const Bytes& blob, bool bypassed)
    {
        // The bypass goes in twice, in the trailer's tree and in the header word, and here the two
        // always agree.
        Bytes chunk = blob;
        append (chunk, trailerOf (bypassTree (bypassed)));
        return wrapperOf (bankOf (chunk), bypassed);
    }

    // A preset file: header, the component's data, the chunk list.
    struct PresetEntry { std::string id; std::uint64_t offset, size; };

    // The header is 48 bytes: 'VST3', version 1 as four lowest-first bytes, the 32-character class
    // id as text, and the list offset as 64 bits. So the component data starts at 48 and the
    // 'List' block at 48 + component.size().
    inline Bytes presetOf (const Bytes& component, std::vector<PresetEntry> entries = {},
                           std::uint32_t listOffsetOverride = 0, std::uint32_t countOverride = 0)
    {
        Bytes b;
        text (b, "VST3");
        littleEndian32 (b, 1);
        text (b, "56535447716B70707269736D6F726100");   // class id, as text
        const auto listOffset = (std::uint64_t) 48 + component.size();
        // An override of 0 means no override, so the rows cannot ask for a list offset of 0;
        // countOverride works the same way.
        littleEndian64 (b, listOffsetOverride != 0 ? listOffsetOverride : listOffset);
        append (b, component);

        // With no entries given, the list holds one 'Comp' entry that spans exactly the component
        // data.
        if (entries.empty())
            entries.push_back ({ "Comp", 48, component.size() });

        text (b, "List");
        littleEndian32 (b, countOverride != 0 ? countOverride : (std::uint32_t) entries.size());

        // Each entry is its id text, then offset and size as 64-bit lowest-first numbers. The id
        // is written as given, so keeping it to four characters (a 20-byte entry) is up to the
        // caller.
        for (const auto& e : entries)
        {
            text (b, e.id);
            littleEndian64 (b, e.offset);
            littleEndian64 (b, e.size);
        }

        return b;
    }

    //==============================================================================
    // Rows: damaged envelopes, and the valid forms beside them

    // The values every accepted envelope row carries, unlike startValues.
    inline constexpr Values newValues { 0.0f, 0.125f, 0.375f, 1.0f };

    // Built once, on the first call, and kept for the whole process. The element's four attributes
    // carry the same numbers as newValues, in the same order.
    inline const Bytes& newBlob()
    {
        static const Bytes blob = damaged::blobOf (damaged::element (R"(kvEnable="0" kvParam1="0.125" kvParam2="0.375" kvParam3="1")"));
        return blob;
    }

    struct EnvelopeRow
    {
        // What PrintTo shows and what testName turns into a gtest name.
        std::string name;
        // The bytes handed to the component's setState, and to the controller's setComponentState.
        Bytes state;
        bool accepted;          // false: refused (kResultFalse), nothing changes
        // Only checked for accepted rows; a refused row leaves the bypass as it was.
        bool bypassed = false;  // when accepted
    };

    // Rows are built from one sound saved form, valid (newBlob with the bypass off), or from the
    // blob itself. Most damaged rows change or cut a single field, so a refusal points at that one
    // layer.
    inline std::vector<EnvelopeRow> envelopeRows()
    {
        std::vector<EnvelopeRow> rows;
        const auto& blob = newBlob();
        const auto valid = componentState (blob, false);
        // Moves name and state into the row. The default false for bypassed fits every row that
        // does not turn the bypass on.
        const auto add = [&] (std::string name, Bytes state, bool accepted, bool bypassed = false)
        {
            rows.push_back ({ std::move (name), std::move (state), accepted, bypassed });
        };

        // What loads today and must go on loading.
        add ("saved form", valid, true);
        add ("saved form bypassed", componentState (blob, true), true, true);
        // Drops the 16-byte 'VstW' header, so the bank record stands alone.
        add ("bank record alone", Bytes (valid.begin() + wrapperHeaderSize, valid.end()), true);
        add ("processor blob alone", blob, true);
        // No header here, so the bypass comes only from the trailer's tree, and the row expects it
        // on.
        add ("processor blob with private data", [&] { auto s = blob; append (s, trailerOf (bypassTree (true))); return s; }(), true, true);
        add ("preset file", presetOf (valid), true);
        add ("preset file with a controller entry", [&] {
                 // Entries with offset and size 0 sit on both sides of the 'Comp' entry; the row
                 // expects them to be passed over.
                 return presetOf (valid, { { "Cont", 0, 0 }, { "Comp", 48, valid.size() }, { "Info", 0, 0 } }); }(), true);
        // A lone 0xF0 at the end, the lead byte of a four-byte UTF-8 sequence with nothing after
        // it.
        add ("blob closed by a stray lead byte", [&] { auto s = blob; s.push_back (0xF0); return s; }(), true);

        // Two component entries: both taken, or the settings stay as they were.
        const auto twoEntries = [&] (const Bytes& second)
        {
            // The two component states sit back to back behind the header: the first at 48, the
            // second at 48 + valid.size().
            auto both = valid;
            append (both, second);
            return presetOf (both, { { "Comp", 48, valid.size() }, { "Comp", 48 + valid.size(), second.size() } });
        };

        // The second state has the bypass on, and the row expects it, so the second entry's
        // settings are the ones that count.
        add ("preset with two component entries", twoEntries (componentState (blob, true)), true, true);
        // Blob { 'x' } inside a sound envelope. Because the processor refuses it, the whole preset
        // must be refused, not just its first entry applied.
        add ("preset whose second component entry the processor refuses", twoEntries (componentState ({ 'x' }, true)), false);

        // The 'VstW' header.
        const auto headerLength = [&] (std::uint32_t length) { auto s = valid; putBigEndian32 (s, 4, length); return s; };
        // Offset 4 is the header-length word right after 'VstW'; its sound value is 8.
        add ("header length 0x7FFFFFFF", headerLength (0x7FFFFFFF), false);
        add ("header length 0xFFFFFFFF", headerLength (0xFFFFFFFF), false);
        add ("header length 1", headerLength (1), false);
        add ("header length 0", headerLength (0), false);
        // A length as large as the whole state, which puts the bank's start past the end.
        add ("header length past the end", headerLength ((std::uint32_t) valid.size()), false);
        add ("just VstW", { 'V', 's', 't', 'W' }, false);
        // The 16 header bytes with no bank after them.
        add ("VstW header alone", Bytes (valid.begin(), valid.begin() + wrapperHeaderSize), false);

        // The 'CcnK' bank record, alone and behind the header.
        const auto chunkSize = [&] (std::uint32_t size) { auto s = valid; putBigEndian32 (s, wrapperHeaderSize + bankChunkSizeAt, size); return s; };
        // Offset 16 + 156 = 172 is the bank's chunk-size word inside the saved form.
        add ("chunk size 0x80000000", chunkSize (0x80000000), false);
        add ("chunk size 0xFFFF0000", chunkSize (0xFFFF0000), false);
        // valid.size() - 16 - 160 is the true chunk length; one more claims a byte that is not
        // there.
        add ("chunk size past the end", chunkSize ((std::uint32_t) (valid.size() - wrapperHeaderSize - bankHeaderSize + 1)), false);
        add ("chunk size 0", chunkSize (0), false);
        // The bank record cut to 100 bytes, short of its own 160-byte header.
        add ("bank record of 100 bytes", Bytes (valid.begin() + wrapperHeaderSize, valid.begin() + wrapperHeaderSize + 100), false);
        // Keeps 16 + 150 = 166 bytes, so the cut falls before the chunk-size word at 172.
        add ("bank record cut before its chunk size", Bytes (valid.begin(), valid.begin() + wrapperHeaderSize + 150), false);
        // The same layout with a different kind word from the 0x46424368 that bankOf writes by
        // default.
        add ("bank of programs, not a chunk", wrapperOf (bankOf (blob, 0x4678436B /* FxCk */)), false);
        add ("just CcnK", { 'C', 'c', 'n', 'K' }, false);
        // Without the 'VstW' header, the chunk-size word sits at 156.
        add ("bare bank with chunk size 0x80000000", [&] { auto s = bankOf (blob); putBigEndian32 (s, bankChunkSizeAt, 0x80000000); return s; }(), false);

        // The 'VST3' preset file.
        add ("just VST3", { 'V', 'S', 'T', '3' }, false);
        // 47 bytes, one short of the 48-byte header.
        add ("preset shorter than its header", [&] { auto s = presetOf (valid); s.resize (47); return s; }(), false);
        // Overrides land in the header's 64-bit list-offset field; 0xFFFFFF00 is far past the
        // file's end.
        add ("chunk list offset past the end", presetOf (valid, {}, 0xFFFFFF00), false);
        add ("chunk list offset 0x7FFFFFFF", presetOf (valid, {}, 0x7FFFFFFF), false);
        // Offset 8 points into the class-id text, not at 'List'.
        add ("chunk list offset inside the header", presetOf (valid, {}, 8), false);
        add ("entry count 0x7FFFFFFF", presetOf (valid, {}, 0, 0x7FFFFFFF), false);
        // The list holds one entry but claims two.
        add ("entry count one more than the list holds", presetOf (valid, {}, 0, 2), false);
        add ("component entry offset past the end", presetOf (valid, { { "Comp", 0xFFFFFFF0, valid.size() } }), false);
        // From offset 48, this size reaches one byte past the file's end. The file continues after
        // the component with only the 8-byte 'List' and count and one 20-byte entry.
        add ("component entry size past the end", presetOf (valid, { { "Comp", 48, valid.size() + 8 + 20 + 1 } }), false);
        // 48 + (2^64 - 1 - 40) overflows 64 bits and wraps to 7, a small end that would pass a
        // check on the sum alone.
        add ("component entry offset and size wrapping", presetOf (valid, { { "Comp", 48, ~std::uint64_t (0) - 40 } }), false);
        // A sound preset around a component whose 'VstW' header length is 0x7FFFFFFF.
        add ("component entry holding a damaged header", presetOf (headerLength (0x7FFFFFFF)), false);
        // A bare processor blob as a preset's component data is refused, though the same blob
        // alone is accepted above.
        add ("component entry holding a bare blob", presetOf (blob), false);
        // Only a 'Cont' entry, covering the component data.
        add ("preset without a component entry", presetOf (valid, { { "Cont", 48, valid.size() } }), false);

        // The private data closing a chunk, plain and behind the bank header.
        const auto withTrailer = [&] (const Bytes& trailer, bool wrapped)
        {
            // Appends the trailer to newBlob. When wrapped, it puts the result in a bank record
            // behind a 'VstW' header whose bypass word is off.
            auto chunk = blob;
            append (chunk, trailer);
            return wrapped ? wrapperOf (bankOf (chunk)) : chunk;
        };

        // Writes the type name and its zero, then lets body write the rest, so rows can damage
        // anything after the type.
        const auto tree = [] (std::function<void (Bytes&)> body)
        {
            Bytes t;
            text (t, std::string ("JUCEPrivateData") + '\0');
            body (t);
            return t;
        };

        // Inside "Bypass", 10000 array values, each one's single element being the next array,
        // closed by one bool. A reader that recurses per level would go 10000 deep.
        const auto deepArrays = tree ([] (Bytes& t)
        {
            compressedInt (t, 1, false, 1);
            text (t, std::string ("Bypass") + '\0');

            for (int i = 0; i < 10000; ++i)
            {
                compressedInt (t, 8);   // a size that does not matter to the reader
                t.push_back (7);        // array
                compressedInt (t, 1, false, 1);
            }

            boolValue (t, true);
            t.push_back (0);
        });

        // 10000 levels of a tree typed "T" with no properties and one child. The last child count
        // promises a tree that never comes.
        const auto deepChildren = [] {
            Bytes t;

            for (int i = 0; i < 10000; ++i)
            {
                text (t, std::string ("T") + '\0');
                t.push_back (0);                 // no properties
                compressedInt (t, 1, false, 1);  // one child
            }

            return t;
        }();

        // Many distinct names, each of which the framework pools.
        const auto manyNames = tree ([] (Bytes& t)
        {
            // 10000 properties named p0 to p9999, then the closing 0 as the tree's child count.
            compressedInt (t, 10000);

            for (int i = 0; i < 10000; ++i)
            {
                text (t, "p" + std::to_string (i) + '\0');
                t.push_back (0);   // void
            }

            t.push_back (0);
        });

        // A bypass string closed by a cut character: the framework steps past
        // its end. No processor blob.
        add ("bypass string cut inside a character, alone", fromHex ("0000000000000000 6100 0101 42797061737300 0103 05 e0a0 00"
                                                                     "1100000000000000 4a5543455072697661746544617461"), false);
        // The bypass on behind a blob the processor refuses.
        add ("bypass behind a refused blob", fromHex ("78 0000000000000000 4a55434550726976617465446174610001014279706173730001010200"
                                                      "1d00000000000000 4a5543455072697661746544617461"), false);
        // Zero bytes appended after the bank record until the state is 1 << 20 = 1048576 bytes
        // long.
        add ("saved form grown to 1 MiB", [&] { auto s = valid; s.resize (1 << 20, 0); return s; }(), false);

        // Each private-data row comes twice: the chunk as it is, and inside a bank record behind
        // the 'VstW' header.
        for (const bool wrapped : { false, true })
        {
            // Keeps the two rows' names, and so their gtest names, apart.
            const std::string form = wrapped ? " (behind the bank header)" : " (plain)";

            // Eight bytes read lowest first: 0x80 at index 3 makes the size 0x80000000 = 2^31. The
            // marker follows, for 23 bytes in all.
            add ("private data size 2^31 in 23 bytes" + form, [&] {
                     Bytes s (8, 0);
                     s[3] = 0x80;
                     text (s, "JUCEPrivateData");
                     return wrapped ? wrapperOf (bankOf (s)) : s; }(), false);
            add ("private data size 2^63" + form, withTrailer (trailerOf (bypassTree (true), std::uint64_t (1) << 63), wrapped), false);
            add ("private data size 2^64 - 1" + form, withTrailer (trailerOf (bypassTree (true), ~std::uint64_t (0)), wrapped), false);
            // The size field is one more than the blob and the tree together.
            add ("private data size one past the chunk" + form,
                 withTrailer (trailerOf (bypassTree (true), blob.size() + bypassTree (true).size() + 1), wrapped), false);
            // A tree that stops right after a property count the remaining bytes cannot hold.
            add ("property count 0x7FFFFFFF" + form, withTrailer (trailerOf (tree ([] (Bytes& t) { compressedInt (t, 0x7FFFFFFF); })), wrapped), false);
            // Sign bit set on a property count of 5.
            add ("negative property count" + form, withTrailer (trailerOf (tree ([] (Bytes& t) { compressedInt (t, 5, true); })), wrapped), false);
            add ("count of 0x80000000 with its sign" + form, withTrailer (trailerOf (tree ([] (Bytes& t) { compressedInt (t, 0x80000000, true); })), wrapped), false);
            // Length byte 5, one more than any 32-bit count needs; the fifth byte is zero.
            add ("count of five bytes" + form, withTrailer (trailerOf (tree ([] (Bytes& t) { compressedInt (t, 1, false, 5); })), wrapped), false);
            // No properties, then a child count of 0x7FFFFFFF and no children.
            add ("child count 0x7FFFFFFF" + form, withTrailer (trailerOf (tree ([] (Bytes& t) { t.push_back (0); compressedInt (t, 0x7FFFFFFF); })), wrapped), false);
            add ("value size past the end" + form, withTrailer (trailerOf (tree ([] (Bytes& t) {
                     // "Bypass" with a value size of 0x7FFFFFFF and only the type byte 5 after it.
                     compressedInt (t, 1, false, 1); text (t, std::string ("Bypass") + '\0'); compressedInt (t, 0x7FFFFFFF); t.push_back (5); })), wrapped), false);
            // Type name 'JUCE' with no closing zero; the size field still matches these four
            // bytes.
            add ("type without its terminator" + form, withTrailer (trailerOf ({ 'J', 'U', 'C', 'E' }), wrapped), false);
            add ("deeply nested values" + form, withTrailer (trailerOf (deepArrays), wrapped), false);
            add ("deeply nested children" + form, withTrailer (trailerOf (deepChildren), wrapped), false);
            add ("ten thousand distinct names" + form, withTrailer (trailerOf (manyNames), wrapped), false);
            // Only the trailer, with nothing before it where the blob would go.
            add ("private data without a blob" + form, [&] {
                     const auto t = trailerOf (bypassTree (true));
                     return wrapped ? wrapperOf (bankOf (t)) : t; }(), false);

            // Strings and names the framework would read past or misread.
            add ("bypass string cut inside a character" + form, withTrailer (trailerOf (bypassTextTree ({ 0xE0, 0xA0, 0 })), wrapped), false);
            // '1' with no zero after it; the value size says 2.
            add ("bypass string without its zero" + form, withTrailer (trailerOf (bypassTextTree ({ '1' })), wrapped), false);
            add ("property name cut inside a character" + form, withTrailer (trailerOf (tree ([] (Bytes& t) {
                     // "Bypass" followed by the first two bytes of a four-byte UTF-8 sequence,
                     // then the zero.
                     compressedInt (t, 1, false, 1); text (t, "Bypass\xF0\x9F"); t.push_back (0); boolValue (t, true); t.push_back (0); })), wrapped), false);
            // Type name 'J' and a lone two-byte lead 0xC3 whose follower is the zero.
            add ("tree type cut inside a character" + form, withTrailer (trailerOf ({ 'J', 0xC3, 0, 0, 0 }), wrapped), false);
            // '1' followed by sound two-, three- and four-byte UTF-8 characters and a closing
            // zero; it must be accepted, with the bypass on.
            add ("bypass as text of multi-byte characters" + form,
                 withTrailer (trailerOf (bypassTextTree ({ '1', 0xC3, 0xA9, 0xE2, 0x99, 0xAA, 0xF0, 0x9F, 0x8E, 0xB5, 0 })), wrapped), true, true);

            // Three properties, of which only "Bypass" matters; the row expects the other two to
            // be read past.
            add ("private data with more values" + form, withTrailer (trailerOf (tree ([] (Bytes& t) {
                     compressedInt (t, 3, false, 1);
                     text (t, std::string ("Bypass") + '\0'); boolValue (t, true);
                     // "Count" has size 5: the type byte 1 and four lowest-first bytes of 42.
                     text (t, std::string ("Count") + '\0'); compressedInt (t, 5, false, 1); t.push_back (1); littleEndian32 (t, 42);
                     // an array of a bool and a void: its count (2 bytes) and elements (3 + 1)
                     text (t, std::string ("List") + '\0'); compressedInt (t, 1 + 2 + 3 + 1, false, 1); t.push_back (7);
                     // compressedInt with length 0 writes only its first byte, a 0, which here is
                     // the whole void element.
                     compressedInt (t, 2, false, 1); boolValue (t, false); compressedInt (t, 0, false, 0);
                     // The closing 0 is the tree's child count.
                     t.push_back (0); })), wrapped), true, true);
        }

        return rows;
    }

    // gtest calls PrintTo when it prints a parameter, so a failing row shows its name instead of
    // its bytes.
    inline void PrintTo (const EnvelopeRow& row, std::ostream* out) { *out << row.name; }

    // The processor's own rows in the VST3 forms: plain, and as the
    // component saves them with the bypass on. The envelope is sound, so
    // the processor decides: what it refuses is refused whole, the bypass
    // with it (kResultFalse); what it takes is taken with the bypass.
    struct ProcessorRow
    {
        std::string name;
        Bytes state;
        damaged::Row row;
    };

    // Each damaged row appears twice, and both copies keep the original row, so its expectations
    // are judged in both envelopes.
    inline std::vector<ProcessorRow> processorRows()
    {
        std::vector<ProcessorRow> rows;

        for (const auto& row : damaged::rows())
        {
            rows.push_back ({ std::string (row.name) + " (plain)", row.blob, row });
            rows.push_back ({ std::string (row.name) + " (saved form, bypassed)", componentState (row.blob, true), row });
        }

        return rows;
    }

    inline void PrintTo (const ProcessorRow& row, std::ostream* out) { *out << row.name; }

    // A name gtest accepts.
    inline std::string testName (const std::string& name)
    {
        std::string out;
        bool upper = true;

        for (const char c : name)
        {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            {
                out += upper && c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c;
                upper = false;
            }
            else
            {
                upper = true;
            }
        }

        return out;
    }

    //==============================================================================
    // The host side

    inline bool sameId (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

    // Answers queryInterface for FUnknown and for one interface id fixed at construction, handing
    // out the same pointer for both. Reference counting does nothing.
    template <typename Interface>
    class HostObject : public Interface
    {
    public:
        // Copies the id, since TUID is an array and the caller's storage need not outlive the
        // object.
        HostObject (const TUID ownIid) { std::memcpy (own, ownIid, sizeof (TUID)); }
        virtual ~HostObject() = default;

        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            if (sameId (queried, FUnknown_iid) || sameId (queried, own))
            {
                *obj = static_cast<Interface*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override  { return 1; }   // lives on the test's stack
        uint32 PLUGIN_API release() override { return 1; }

    private:
        // The one interface id this object answers besides FUnknown.
        TUID own;
    };

    class HostApplication : public HostObject<Vst::IHostApplication>
    {
    public:
        HostApplication() : HostObject (Vst::IHostApplication_iid) {}

        // Writes "Guard" as six char16 units, including the zero, well inside String128's 128.
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const char16 text[] { 'G', 'u', 'a', 'r', 'd', 0 };
            std::memcpy (name, text, sizeof (text));
            return kResultOk;
        }

        // The host creates no objects for the plugin: the output is set to null and the answer is
        // kResultFalse.
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kResultFalse;
        }
    };

    // A stream over bytes; `sizeable` streams also tell their size, which
    // sends the layer down its other reading path. A stream with a
    // `pieceSize` hands over at most that many bytes a read, as some hosts'
    // streams do.
    class ByteStream : public IBStream, public ISizeableStream
    {
    public:
        // Takes its own copy of the bytes; position starts at 0. A piece of 0 or less means reads
        // are not capped.
        ByteStream (Bytes bytes, bool isSizeable, int32 piece = 0)
            : data (std::move (bytes)), sizeable (isSizeable), pieceSize (piece) {}
        virtual ~ByteStream() = default;

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (sameId (iid, FUnknown_iid) || sameId (iid, IBStream_iid))
            {
                *obj = static_cast<IBStream*> (this);
                return kResultOk;
            }

            if (sizeable && sameId (iid, ISizeableStream_iid))
            {
                *obj = static_cast<ISizeableStream*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // pieceSize caps each read: with 100, a 160-byte request returns 100, and the caller
            // must read again for the rest.
            const auto wanted = pieceSize > 0 ? std::min (numBytes, pieceSize) : numBytes;
            // Clamps to what is left. A position past the end, which seek allows, makes the
            // difference negative and so gives 0 bytes.
            const auto n = (size_t) std::max<int64> (0, std::min<int64> (wanted, (int64) data.size() - position));

            if (n > 0)
                std::memcpy (buffer, data.data() + position, n);

            position += (int64) n;

            if (numBytesRead != nullptr)
                *numBytesRead = (int32) n;

            // A short or empty read still answers kResultOk; readers learn of the end only through
            // numBytesRead.
            return kResultOk;
        }

        // Grows data to fit, including across a gap left by seeking past the end; resize fills
        // that gap with zeros.
        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            if (numBytes < 0)
                return kInvalidArgument;

            if (position + numBytes > (int64) data.size())
                data.resize ((size_t) (position + numBytes));

            std::memcpy (data.data() + position, buffer, (size_t) numBytes);
            position += numBytes;

            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;

            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // Any mode other than set or current counts from the end. Seeking past the end is
            // allowed; only a negative result is refused, and the position then stays unchanged.
            const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();

            if (base + pos < 0)
                return kInvalidArgument;

            position = base + pos;

            if (result != nullptr)
                *result = position;

            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos != nullptr)
                *pos = position;

            return kResultOk;
        }

        // Only reachable through ISizeableStream, which queryInterface hands out just for sizeable
        // streams.
        tresult PLUGIN_API getStreamSize (int64& size) override { size = (int64) data.size(); return kResultOk; }
        tresult PLUGIN_API setStreamSize (int64) override       { return kNotImplemented; }

        // Public so Instance::saved can take what the component wrote.
        Bytes data;
        int64 position = 0;

    private:
        // Decides whether queryInterface offers ISizeableStream, and so which reading path the
        // VST3 layer takes.
        const bool sizeable;
        const int32 pieceSize;
    };

    // How a host's stream hands a state over.
    struct StreamKind { bool sizeable; int32 pieceSize; const char* name; };

    // The four ways a test can hand over each row: sized or not, each with reads whole or in
    // 100-byte pieces.
    inline constexpr StreamKind streamKinds[] {
        { true, 0, "sized stream" },
        { false, 0, "unsized stream" },
        { true, 100, "sized stream, 100 bytes a read" },
        { false, 100, "unsized stream, 100 bytes a read" },
    };

    // Returns null for a null object or a refused query. The callers here release what they get
    // back.
    template <typename Interface>
    Interface* queried (FUnknown* object, const TUID iid)
    {
        void* obj = nullptr;

        if (object == nullptr || object->queryInterface (iid, &obj) != kResultOk)
            return nullptr;

        return static_cast<Interface*> (obj);
    }

    // Whether a parameter's title is this text (ASCII).
    inline bool titleIs (const Vst::String128 title, const char* expected)
    {
        // Compares unit by unit while expected lasts, then requires the title to end there, so
        // "Enable" does not match "Enabled".
        size_t i = 0;

        for (; expected[i] != 0; ++i)
            if (title[i] != (char16) expected[i])
                return false;

        return title[i] == 0;
    }

    // A component and its controller, initialised and connected as a host
    // does. `valid()` tells whether all of that worked.
    class Instance
    {
    public:
        // Order of steps: create both objects, initialise each with host, fetch and connect both
        // connection points both ways, then look up the parameter ids. Stopping at any step leaves
        // connected false.
        explicit Instance (IPluginFactory& factory, const TUID componentId, const TUID controllerId)
        {
            void* obj = nullptr;

            if (factory.createInstance (componentId, Vst::IComponent_iid, &obj) == kResultOk)
                component = static_cast<Vst::IComponent*> (obj);

            obj = nullptr;

            if (factory.createInstance (controllerId, Vst::IEditController_iid, &obj) == kResultOk)
                controller = static_cast<Vst::IEditController*> (obj);

            // Objects already created are still terminated and released by the destructor.
            if (component == nullptr || controller == nullptr
                || component->initialize (&host) != kResultOk || controller->initialize (&host) != kResultOk)
                return;

            componentPoint = queried<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
            controllerPoint = queried<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);

            if (componentPoint == nullptr || controllerPoint == nullptr
                || componentPoint->connect (controllerPoint) != kResultOk
                || controllerPoint->connect (componentPoint) != kResultOk)
                return;

            connected = true;

            // Each title's id starts as ~0, meaning not found, and takes the id of any parameter
            // with that title; the last one wins if several match.
            for (const char* title : { "Enable", "kvPhase1", "kvPhase2", "kvPhase3" })
            {
                ids.push_back (~Vst::ParamID (0));

                for (int32 i = 0; i < controller->getParameterCount(); ++i)
                {
                    Vst::ParameterInfo info {};

                    if (controller->getParameterInfo (i, info) == kResultOk && titleIs (info.title, title))
                        ids.back() = info.id;
                }
            }
        }

        // Undoes construction in reverse. It disconnects only when both connects succeeded,
        // releases the connection points that queried returned, then terminates and releases the
        // controller before the component.
        ~Instance()
        {
            if (connected)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            for (FUnknown* p : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint })
                if (p != nullptr)
                    p->release();

            if (controller != nullptr) { controller->terminate(); controller->release(); }
            if (component != nullptr)  { component->terminate();  component->release(); }
        }

        // True only when both connections were made and all four titles were found.
        bool valid() const
        {
            return connected && std::find (ids.begin(), ids.end(), ~Vst::ParamID (0)) == ids.end();
        }

        // Hands the bytes to the component, then to the controller, as a host
        // restoring a session does; the component's answer.
        tresult restore (const Bytes& state, bool sizeable, int32 pieceSize = 0)
        {
            // Two separate streams over copies of the same bytes, so each reader starts at
            // position 0. Only the component's answer is returned; the controller's is not
            // checked.
            ByteStream componentStream (state, sizeable, pieceSize);
            const auto answer = component->setState (&componentStream);

            ByteStream controllerStream (state, sizeable, pieceSize);
            controller->setComponentState (&controllerStream);
            return answer;
        }

        Bytes saved()
        {
            // A sized stream with no cap that grows as the component writes. getState's answer is
            // not checked, so a failed save returns whatever was written.
            ByteStream stream ({}, true);
            component->getState (&stream);
            return stream.data;
        }

        // The values as the controller shows them to the host.
        Values values()
        {
            // valid() must hold first: ids is filled only after connecting. The order is Enable,
            // then kvPhase1 to kvPhase3.
            return { (float) controller->getParamNormalized (ids[0]), (float) controller->getParamNormalized (ids[1]),
                     (float) controller->getParamNormalized (ids[2]), (float) controller->getParamNormalized (ids[3]) };
        }

        // The bypass word of the saved header.
        bool bypassed()
        {
            // Offset 12 is the bypass word that wrapperOf writes. A save shorter than the 16-byte
            // header counts as not bypassed.
            const auto s = saved();
            return s.size() >= wrapperHeaderSize && bigEndianAt (s, 12) != 0;
        }

        // A member, so it exists before the constructor body hands its address to initialize. Its
        // counting does nothing, so releases by the plugin never free it.
        HostApplication host;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;

    private:
        bool connected = false;
        // One id per title, in the constructor's order; ~0 marks a title that was not found.
        std::vector<Vst::ParamID> ids;
    };

    // The controller clamps what it shows to 0..1.
    inline float shown (float v) { return std::min (1.0f, std::max (0.0f, v)); }

    //==============================================================================
    // Host calls with odd arguments. Each probe returns a description of what
    // went wrong, or an empty string; each runs in its own process, so one
    // that brings the host down is told apart from the rest.

    constexpr unsigned char junk = 0xCD;

    // True when every byte of value, padding included, still holds junk.
    template <typename T>
    bool untouched (const T& value)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (&value);
        return std::all_of (p, p + sizeof (T), [] (unsigned char b) { return b == junk; });
    }

    // memset reaches every byte, padding included, so untouched can compare the whole object
    // later.
    template <typename T>
    T junkFilled()
    {
        T value;
        std::memset (static_cast<void*> (&value), junk, sizeof (T));
        return value;
    }

    // Wraps String128 in a struct, since junkFilled returns by value and a bare array cannot be
    // returned.
    struct Text128 { Vst::String128 units; };

    struct ProbeTarget
    {
        // Set for the factory probes.
        IPluginFactory* factory = nullptr;
        // Set for the probes that reach the component and controller.
        Instance* instance = nullptr;
    };

    struct Probe
    {
        std::string name;
        // Returns an empty string on a pass, otherwise what went wrong.
        std::function<std::string (ProbeTarget&)> run;
    };

    // Empty on a match; otherwise names the call and gives both answer codes as numbers.
    inline std::string expectAnswer (tresult got, tresult want, const char* call)
    {
        return got == want ? std::string() : std::string (call) + " answered " + std::to_string (got) + ", not " + std::to_string (want);
    }

    // Calls with a junk-filled output and requires kInvalidArgument with nothing written. The
    // output is checked only when the answer matched, so at most one failure is reported.
    template <typename Info, typename Call>
    std::string classInfoProbe (Call call, int32 index, const char* what)
    {
        auto info = junkFilled<Info>();
        auto failure = expectAnswer (call (index, &info), kInvalidArgument, what);

        if (failure.empty() && ! untouched (info))
            failure = std::string (what) + " wrote into the output";

        return failure;
    }

    inline std::vector<Probe> probes (const TUID componentId)
    {
        // Copied: the rows outlive the call.
        std::vector<unsigned char> cid (componentId, componentId + sizeof (TUID));
        // Hands the copied bytes out as a char pointer, the form TUID parameters take.
        const auto component = [cid] { return reinterpret_cast<const char*> (cid.data()); };

        std::vector<Probe> list;

        // Makes the index fit a test name: -1 becomes "Minus1". Widening to int64 first keeps the
        // negation of the most negative int32 from overflowing, giving "Minus2147483648".
        const auto indexName = [] (int32 index) { return index < 0 ? "Minus" + std::to_string (-(int64) index) : std::to_string (index); };

        // (int32) 0x80000000 is the most negative 32-bit index.
        for (const int32 index : { -1, 2, 1000000, (int32) 0x80000000 })
        {
            // Copied into each lambda, so the text stays valid after this loop turn ends.
            const auto suffix = " " + std::to_string (index);

            // The c_str temporary lives until the end of the full expression, which covers the
            // whole classInfoProbe call.
            list.push_back ({ "getClassInfo" + indexName (index), [index, suffix] (ProbeTarget& t) {
                return classInfoProbe<PClassInfo> ([&] (int32 i, PClassInfo* info) { return t.factory->getClassInfo (i, info); },
                                                   index, ("getClassInfo" + suffix).c_str()); } });
            list.push_back ({ "getClassInfo2" + indexName (index), [index, suffix] (ProbeTarget& t) {
                auto* f2 = queried<IPluginFactory2> (t.factory, IPluginFactory2_iid);
                auto r = classInfoProbe<PClassInfo2> ([&] (int32 i, PClassInfo2* info) { return f2->getClassInfo2 (i, info); },
                                                      index, ("getClassInfo2" + suffix).c_str());
                f2->release();
                return r; } });
            list.push_back ({ "getClassInfoUnicode" + indexName (index), [index, suffix] (ProbeTarget& t) {
                auto* f3 = queried<IPluginFactory3> (t.factory, IPluginFactory3_iid);
                auto r = classInfoProbe<PClassInfoW> ([&] (int32 i, PClassInfoW* info) { return f3->getClassInfoUnicode (i, info); },
                                                      index, ("getClassInfoUnicode" + suffix).c_str());
                f3->release();
                return r; } });
        }

        // obj starts out pointing at itself, so it is non-null, and the probe can see whether a
        // refused call cleared it.
        list.push_back ({ "createInstanceNullInterfaceId", [component] (ProbeTarget& t) {
            void* obj = &obj;
            auto r = expectAnswer (t.factory->createInstance (component(), nullptr, &obj), kInvalidArgument, "createInstance");
            return r.empty() && obj != nullptr ? "createInstance left its output set" : r; } });
        list.push_back ({ "createInstanceNullOutput", [component] (ProbeTarget& t) {
            // A null output must be refused, not written through.
            return expectAnswer (t.factory->createInstance (component(), Vst::IComponent_iid, nullptr), kInvalidArgument, "createInstance"); } });
        list.push_back ({ "createInstanceAllNull", [] (ProbeTarget& t) {
            return expectAnswer (t.factory->createInstance (nullptr, nullptr, nullptr), kInvalidArgument, "createInstance"); } });
        list.push_back ({ "factoryQueryInterfaceNullOutput", [] (ProbeTarget& t) {
            // Passing a null output must be refused.
            return expectAnswer (t.factory->queryInterface (IPluginFactory_iid, nullptr), kInvalidArgument, "queryInterface"); } });
        list.push_back ({ "factoryQueryInterfaceNullId", [] (ProbeTarget& t) {
            void* obj = &obj;
            auto r = expectAnswer (t.factory->queryInterface (nullptr, &obj), kInvalidArgument, "queryInterface");
            return r.empty() && obj != nullptr ? "queryInterface left its output set" : r; } });

        // The component and the controller.
        list.push_back ({ "componentQueryInterfaceNullOutput", [] (ProbeTarget& t) {
            // The same null checks as the factory's, now on the component and then the controller.
            return expectAnswer (t.instance->component->queryInterface (Vst::IComponent_iid, nullptr), kInvalidArgument, "queryInterface"); } });
        list.push_back ({ "componentQueryInterfaceNullId", [] (ProbeTarget& t) {
            void* obj = &obj;
            auto r = expectAnswer (t.instance->component->queryInterface (nullptr, &obj), kInvalidArgument, "queryInterface");
            return r.empty() && obj != nullptr ? "queryInterface left its output set" : r; } });
        list.push_back ({ "controllerQueryInterfaceNullOutput", [] (ProbeTarget& t) {
            return expectAnswer (t.instance->controller->queryInterface (Vst::IEditController_iid, nullptr), kInvalidArgument, "queryInterface"); } });
        list.push_back ({ "controllerQueryInterfaceNullId", [] (ProbeTarget& t) {
            void* obj = &obj;
            auto r = expectAnswer (t.instance->controller->queryInterface (nullptr, &obj), kInvalidArgument, "queryInterface");
            return r.empty() && obj != nullptr ? "queryInterface left its output set" : r; } });
        list.push_back ({ "getControllerClassIdNull", [] (ProbeTarget& t) {
            // A null output for the controller's class id must be refused.
            return expectAnswer (t.instance->component->getControllerClassId (nullptr), kInvalidArgument, "getControllerClassId"); } });
        list.push_back ({ "setStateNull", [] (ProbeTarget& t) {
            return expectAnswer (t.instance->component->setState (nullptr), kInvalidArgument, "setState"); } });
        list.push_back ({ "getStateNull", [] (ProbeTarget& t) {
            return expectAnswer (t.instance->component->getState (nullptr), kInvalidArgument, "getState"); } });
        list.push_back ({ "setComponentStateNull", [] (ProbeTarget& t) {
            t.instance->controller->setComponentState (nullptr);   // the framework reads nothing from it
            return std::string(); } });

        for (const int32 index : { -1, 1, 1000000 })
        {
            // Index 1 is past the one audio bus; parameters start past the last.
            list.push_back ({ "getBusInfo" + indexName (index), [index] (ProbeTarget& t) {
                // An out-of-range bus index must be answered with kResultFalse and leave info
                // unwritten.
                auto info = junkFilled<Vst::BusInfo>();
                auto r = expectAnswer (t.instance->component->getBusInfo (Vst::kAudio, Vst::kInput, index, info), kResultFalse, "getBusInfo");
                return r.empty() && ! untouched (info) ? "getBusInfo wrote into the output" : r; } });
            list.push_back ({ "activateBus" + indexName (index), [index] (ProbeTarget& t) {
                // Activating a bus that does not exist must be refused.
                return expectAnswer (t.instance->component->activateBus (Vst::kAudio, Vst::kOutput, index, true), kResultFalse, "activateBus"); } });
            list.push_back ({ "getParameterInfo" + indexName (index), [index] (ProbeTarget& t) {
                auto info = junkFilled<Vst::ParameterInfo>();
                // Index 1 and 1000000 become 101 and 1000100 to reach past the parameters;
                // negative indices are used as they are.
                const auto i = index < 0 ? index : index + 100;
                auto r = expectAnswer (t.instance->controller->getParameterInfo (i, info), kInvalidArgument, "getParameterInfo");
                return r.empty() && ! untouched (info) ? "getParameterInfo wrote into the output" : r; } });
        }

        list.push_back ({ "getBusInfoStrangeMediaType", [] (ProbeTarget& t) {
            // The framework clears the output before it looks at the type.
            Vst::BusInfo info {};
            // Here info is zeroed, not junk-filled, so only the answer is checked.
            return expectAnswer (t.instance->component->getBusInfo (77, Vst::kInput, 0, info), kResultFalse, "getBusInfo"); } });
        list.push_back ({ "setBusArrangementsNull", [] (ProbeTarget& t) {
            auto* p = queried<Vst::IAudioProcessor> (t.instance->component, Vst::IAudioProcessor_iid);
            // Null arrangement arrays with counts of 1 must be refused.
            auto r = expectAnswer (p->setBusArrangements (nullptr, 1, nullptr, 1), kInvalidArgument, "setBusArrangements");
            p->release();
            return r; } });
        list.push_back ({ "getBusArrangementOutOfRange", [] (ProbeTarget& t) {
            auto* p = queried<Vst::IAudioProcessor> (t.instance->component, Vst::IAudioProcessor_iid);
            auto arrangement = junkFilled<Vst::SpeakerArrangement>();
            // Output bus 5 does not exist; arrangement must stay unwritten.
            auto r = expectAnswer (p->getBusArrangement (Vst::kOutput, 5, arrangement), kResultFalse, "getBusArrangement");
            p->release();
            return r.empty() && ! untouched (arrangement) ? "getBusArrangement wrote into the output" : r; } });
        list.push_back ({ "connectNull", [] (ProbeTarget& t) {
            // The framework takes it as "no peer" and answers kResultOk.
            t.instance->componentPoint->connect (nullptr);
            return std::string(); } });
        list.push_back ({ "notifyNull", [] (ProbeTarget& t) {
            // Both connection points get a null message; only surviving the calls is checked.
            t.instance->componentPoint->notify (nullptr);
            t.instance->controllerPoint->notify (nullptr);
            return std::string(); } });
        list.push_back ({ "getParamStringByValueNull", [] (ProbeTarget& t) {
            Vst::ParameterInfo info {};
            // Takes parameter 0's id, so the null string is the only wrong argument.
            t.instance->controller->getParameterInfo (0, info);
            return expectAnswer (t.instance->controller->getParamStringByValue (info.id, 0.5, nullptr), kInvalidArgument, "getParamStringByValue"); } });
        list.push_back ({ "getParamStringByValueUnknownId", [] (ProbeTarget& t) {
            auto text = junkFilled<Text128>();
            // Used as an id no parameter has; text must stay unwritten.
            auto r = expectAnswer (t.instance->controller->getParamStringByValue (0x7FFFFFF0, 0.5, text.units), kResultFalse, "getParamStringByValue");
            return r.empty() && ! untouched (text) ? "getParamStringByValue wrote into the output" : r; } });
        list.push_back ({ "getParamValueByStringNull", [] (ProbeTarget& t) {
            Vst::ParameterInfo info {};
            t.instance->controller->getParameterInfo (0, info);
            Vst::ParamValue value = 0.25;
            return expectAnswer (t.instance->controller->getParamValueByString (info.id, nullptr, value), kInvalidArgument, "getParamValueByString"); } });
        // Every call gets the same unknown id. The answers are ignored; only surviving them
        // counts.
        list.push_back ({ "unknownParameterIds", [] (ProbeTarget& t) {
            auto* c = t.instance->controller;
            c->setParamNormalized (0x7FFFFFF0, 0.5);
            c->getParamNormalized (0x7FFFFFF0);
            c->normalizedParamToPlain (0x7FFFFFF0, 0.5);
            c->plainParamToNormalized (0x7FFFFFF0, 0.5);
            Vst::ParamValue value = 0;
            const char16 text[] { '1', 0 };
            // The interface takes a non-const pointer, though the text is only read.
            c->getParamValueByString (0x7FFFFFF0, const_cast<char16*> (text), value);
            return std::string(); } });
        list.push_back ({ "setComponentHandlerNull", [] (ProbeTarget& t) {
            t.instance->controller->setComponentHandler (nullptr);
            return std::string(); } });
        list.push_back ({ "createViewNullName", [] (ProbeTarget& t) {
            // Any view handed back is released; only surviving the call is checked.
            auto* view = t.instance->controller->createView (nullptr);
            if (view != nullptr) view->release();
            return std::string(); } });
        list.push_back ({ "unitInfoOutOfRange", [] (ProbeTarget& t) {
            // A controller without IUnitInfo passes this probe.
            auto* units = queried<Vst::IUnitInfo> (t.instance->controller, Vst::IUnitInfo_iid);

            if (units == nullptr)
                return std::string();

            auto unit = junkFilled<Vst::UnitInfo>();
            auto programList = junkFilled<Vst::ProgramListInfo>();
            auto name = junkFilled<Text128>();
            std::string r;

            for (const int32 i : { -1, 1000000 })
            {
                // Each failing check overwrites r, so the last failure found is the one reported.
                if (units->getUnitInfo (i, unit) == kResultOk || ! untouched (unit))   r = "getUnitInfo took index " + std::to_string (i);
                if (units->getProgramListInfo (i, programList) == kResultOk) r = "getProgramListInfo took index " + std::to_string (i);   // cleared, not filled
                // The framework answers an empty name here.
                if (units->getProgramName (0, i, name.units) == kResultOk)  r = "getProgramName took index " + std::to_string (i);
            }

            units->release();
            return r; } });

        // The probes reach the component's class id only through the copy in cid, so the TUID
        // passed in need not outlive the call.
        return list;
    }
}
