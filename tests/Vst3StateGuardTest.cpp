// The state guard on its own: which bytes of each form it hands on.

#include "Vst3StateGuard.h"
#include "Vst3Guard.h"

#include <gtest/gtest.h>

using namespace prismora::vst3guard;
using namespace prismora::vst3guard::test;

namespace
{
    // Wraps readingOf for a byte vector. vst2Forms defaults to true, so the bank and preset forms
    // are recognised unless a test passes false.
    Reading read (const Bytes& b, bool vst2Forms = true) { return readingOf (b.data(), b.size(), vst2Forms); }

    // Copies the bytes a Slice marks so tests compare contents rather than offsets. Requires
    // offset plus size to be no more than state.size().
    Bytes chunkOf (const Bytes& state, const Slice& slice)
    {
        return { state.begin() + (std::ptrdiff_t) slice.offset, state.begin() + (std::ptrdiff_t) (slice.offset + slice.size) };
    }

    // The chunk every form in the table below must hand on byte for byte: a fresh blob followed by
    // the trailer of a bypassed tree.
    Bytes savedChunk (bool bypassed)
    {
        auto chunk = newBlob();
        append (chunk, trailerOf (bypassTree (bypassed)));
        return chunk;
    }
}

TEST (Vst3StateGuard, EachFormHandsOnExactlyItsChunks)
{
    const auto chunk = savedChunk (true);
    // The first row requires the guard to find exactly chunk inside this component state.
    const auto saved = componentState (newBlob(), true);

    // state is what the guard reads, and chunks are the byte ranges it must report, in order.
    struct Row { const char* what; Bytes state; std::vector<Bytes> chunks; };
    // The trailing byte 7 must be left out of the chunk. The two preset entries name the same
    // range, so the same chunk is expected twice.
    const Row rows[] {
        { "saved form",        saved,                                         { chunk } },
        { "bank record alone", bankOf (chunk),                                { chunk } },
        { "plain",             chunk,                                         { chunk } },
        { "chunk with bytes after it", [&] { auto s = saved; s.push_back (7); return s; }(), { chunk } },
        { "preset with two component entries",
          presetOf (saved, { { "Comp", 48, saved.size() }, { "Comp", 48, saved.size() } }), { chunk, chunk } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto reading = read (row.state);
        // An ASSERT returns from the whole test, so the rows after a failing one go unchecked. The
        // size check must come before chunks[i] is indexed.
        ASSERT_TRUE (reading.sound);
        ASSERT_EQ (reading.chunks.size(), row.chunks.size());

        for (size_t i = 0; i < row.chunks.size(); ++i)
            EXPECT_EQ (chunkOf (row.state, reading.chunks[i]), row.chunks[i]);
    }
}

TEST (Vst3StateGuard, WithoutTheVst2FormsEveryStateIsPlain)
{
    // With the bank and preset forms on, this header is refused; with them off, the same eight
    // bytes are handed on whole as a single chunk.
    const Bytes damagedHeader { 'V', 's', 't', 'W', 0x7F, 0xFF, 0xFF, 0xFF };
    EXPECT_FALSE (read (damagedHeader).sound);

    const auto reading = read (damagedHeader, false);
    ASSERT_TRUE (reading.sound);
    ASSERT_EQ (reading.chunks.size(), 1u);
    EXPECT_EQ (reading.chunks[0].size, damagedHeader.size());
}

TEST (Vst3StateGuard, NoStateAtAllIsRefused)
{
    // A null pointer with a non-zero size and a zero size with a real pointer are both refused.
    EXPECT_FALSE (readingOf (nullptr, 10, true).sound);
    EXPECT_FALSE (readingOf ("x", 0, true).sound);
}

// Nesting up to the limit is read; one level more is refused.
TEST (Vst3StateGuard, PrivateDataNestingIsBounded)
{
    // Builds levels repetitions of the same node prefix and then one closing node, so the depth
    // grows by one for each level.
    const auto nested = [] (int levels)
    {
        Bytes tree;

        for (int i = 0; i < levels; ++i)
        {
            text (tree, std::string ("T") + '\0');
            tree.push_back (0);
            compressedInt (tree, 1, false, 1);
        }

        text (tree, std::string ("T") + '\0');
        tree.push_back (0);
        tree.push_back (0);
        return tree;
    };

    // Each call builds an equal vector. Both temporaries live until the end of the full
    // expression, so data() and size() describe the same bytes.
    EXPECT_TRUE (valueTreeIsSound (nested (16).data(), nested (16).size()));
    EXPECT_FALSE (valueTreeIsSound (nested (17).data(), nested (17).size()));
    EXPECT_TRUE (valueTreeIsSound (bypassTree (false).data(), bypassTree (false).size()));

    // Every cut of a sound tree is refused.
    const auto tree = bypassTree (true);

    // Runs over every proper prefix, from empty to one byte short of the full tree.
    for (size_t size = 0; size < tree.size(); ++size)
        EXPECT_FALSE (valueTreeIsSound (tree.data(), size)) << size;
}

// A state of the size limit is read; one byte more is refused before any of
// it is looked at.
TEST (Vst3StateGuard, StateSizeIsBounded)
{
    // Zero padding takes the state to exactly maxStateBytes.
    auto state = componentState (newBlob(), true);
    state.resize (maxStateBytes, 0);   // bytes after the bank's chunk are not read
    EXPECT_TRUE (read (state).sound);

    state.push_back (0);
    EXPECT_FALSE (read (state).sound);
}

// The private data's names (its type and each property's) up to the limit
// are read; one more is refused.
TEST (Vst3StateGuard, PrivateDataNamesAreBounded)
{
    // names counts the type's name plus names - 1 properties, each followed by a void byte;
    // withNames (3) gives the type, p1 and p2.
    const auto withNames = [] (int names)
    {
        Bytes tree;
        text (tree, std::string ("JUCEPrivateData") + '\0');
        compressedInt (tree, (std::uint32_t) names - 1);

        for (int i = 1; i < names; ++i)
        {
            text (tree, "p" + std::to_string (i) + '\0');
            tree.push_back (0);   // void
        }

        tree.push_back (0);
        return tree;
    };

    // The type's name counts toward the limit, so the first call has maxPrivateDataNames - 1
    // properties.
    EXPECT_TRUE (valueTreeIsSound (withNames (maxPrivateDataNames).data(), withNames (maxPrivateDataNames).size()));
    EXPECT_FALSE (valueTreeIsSound (withNames (maxPrivateDataNames + 1).data(), withNames (maxPrivateDataNames + 1).size()));
}

// Strings are well-formed UTF-8 closed by their one zero byte, as the
// framework writes them; anything else can carry its reader past the end.
TEST (Vst3StateGuard, PrivateDataStringsAreWellFormedText)
{
    // Follows standard UTF-8: C0 80 is a two-byte overlong form of zero, ED A0 80 is the surrogate
    // U+D800, and F4 90 80 80 is U+110000.
    struct Row { const char* what; Bytes text; bool sound; };
    const Row rows[] {
        { "empty",                    { 0 },                               true },
        { "ASCII",                    { '1', 0 },                          true },
        { "two, three, four bytes",   { 0xC3, 0xA9, 0xE2, 0x99, 0xAA, 0xF0, 0x9F, 0x8E, 0xB5, 0 }, true },
        { "largest character",        { 0xF4, 0x8F, 0xBF, 0xBF, 0 },       true },
        { "nothing at all",           {},                                  false },
        { "no zero",                  { '1' },                             false },
        { "zero inside",              { '1', 0, '1', 0 },                  false },
        { "cut three-byte character", { 0xE0, 0xA0, 0 },                   false },
        { "cut four-byte character",  { 0xF0, 0 },                         false },
        { "stray continuation byte",  { 0x80, 0 },                         false },
        { "overlong form",            { 0xC0, 0x80, 0 },                   false },
        { "overlong three bytes",     { 0xE0, 0x80, 0x80, 0 },             false },
        { "surrogate",                { 0xED, 0xA0, 0x80, 0 },             false },
        { "beyond U+10FFFF",          { 0xF4, 0x90, 0x80, 0x80, 0 },       false },
        { "byte FF",                  { 0xFF, 0 },                         false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Every row sits inside the same bypass tree, so the rows differ only in the string.
        const auto tree = bypassTextTree (row.text);
        EXPECT_EQ (valueTreeIsSound (tree.data(), tree.size()), row.sound);
    }
}
