// Our own VST2-compatible bank record, which the framework's VST3 layer
// writes in front of the state: its fields must sit where VST2 hosts and
// older sessions expect them, the chunk at byte 160.

#include <cstddef>

#include <gtest/gtest.h>

namespace Vst2
{
    struct AEffect;
    #include <pluginterfaces/vst2.x/vstfxstore.h>
}

TEST (BankRecord, FieldsSitAtTheirOffsets)
{
    using Vst2::fxBank;

    struct Row { const char* field; size_t offset; size_t expected; };
    const Row rows[] {
        { "chunkMagic",        offsetof (fxBank, chunkMagic),        0 },
        { "byteSize",          offsetof (fxBank, byteSize),          4 },
        { "fxMagic",           offsetof (fxBank, fxMagic),           8 },
        { "version",           offsetof (fxBank, version),           12 },
        { "fxID",              offsetof (fxBank, fxID),              16 },
        { "fxVersion",         offsetof (fxBank, fxVersion),         20 },
        { "numPrograms",       offsetof (fxBank, numPrograms),       24 },
        { "future",            offsetof (fxBank, future),            28 },
        { "content.data.size", offsetof (fxBank, content.data.size), 156 },
        { "content.data.chunk", offsetof (fxBank, content.data.chunk), 160 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.offset, row.expected) << row.field;

    EXPECT_EQ (sizeof (fxBank::future), 128u);
}
