// The state guard on its own: which bytes of each form it hands on.

#include "Vst3StateGuard.h"
#include "Vst3Guard.h"

#include <gtest/gtest.h>

using namespace prismora::vst3guard;
using namespace prismora::vst3guard::test;

namespace
{
    Reading read (const Bytes& b, bool vst2Forms = true) { return readingOf (b.data(), b.size(), vst2Forms); }

    Bytes chunkOf (const Bytes& state, const Slice& slice)
    {
        return { state.begin() + (std::ptrdiff_t) slice.offset, state.begin() + (std::ptrdiff_t) (slice.offset + slice.size) };
    }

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
    const auto saved = componentState (newBlob(), true);

    struct Row { const char* what; Bytes state; std::vector<Bytes> chunks; };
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
        ASSERT_TRUE (reading.sound);
        ASSERT_EQ (reading.chunks.size(), row.chunks.size());

        for (size_t i = 0; i < row.chunks.size(); ++i)
            EXPECT_EQ (chunkOf (row.state, reading.chunks[i]), row.chunks[i]);
    }
}

TEST (Vst3StateGuard, WithoutTheVst2FormsEveryStateIsPlain)
{
    const Bytes damagedHeader { 'V', 's', 't', 'W', 0x7F, 0xFF, 0xFF, 0xFF };
    EXPECT_FALSE (read (damagedHeader).sound);

    const auto reading = read (damagedHeader, false);
    ASSERT_TRUE (reading.sound);
    ASSERT_EQ (reading.chunks.size(), 1u);
    EXPECT_EQ (reading.chunks[0].size, damagedHeader.size());
}

TEST (Vst3StateGuard, NoStateAtAllIsRefused)
{
    EXPECT_FALSE (readingOf (nullptr, 10, true).sound);
    EXPECT_FALSE (readingOf ("x", 0, true).sound);
}

// Nesting up to the limit is read; one level more is refused.
TEST (Vst3StateGuard, PrivateDataNestingIsBounded)
{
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

    EXPECT_TRUE (valueTreeIsSound (nested (16).data(), nested (16).size()));
    EXPECT_FALSE (valueTreeIsSound (nested (17).data(), nested (17).size()));
    EXPECT_TRUE (valueTreeIsSound (bypassTree (false).data(), bypassTree (false).size()));

    // Every cut of a sound tree is refused.
    const auto tree = bypassTree (true);

    for (size_t size = 0; size < tree.size(); ++size)
        EXPECT_FALSE (valueTreeIsSound (tree.data(), size)) << size;
}
