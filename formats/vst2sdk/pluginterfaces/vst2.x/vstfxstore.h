#pragma once

// The VST2-compatible bank record that the VST3 layer writes in front of the
// plug-in's state. Only the fields the layer touches are named; the layout is
// the one VST2 hosts read: a 160-byte header with the opaque chunk right after.
// All fields are stored big-endian by the writer.

// Included inside a namespace by the framework: no includes here.

struct fxBank
{
    int chunkMagic;   // 'CcnK'
    int byteSize;     // bytes that follow this field
    int fxMagic;      // 'FBCh': opaque chunk bank
    int version;
    int fxID;         // the plug-in's unique ID
    int fxVersion;    // the plug-in's version code
    int numPrograms;
    char future[128];     // reserved, zero

    union
    {
        struct
        {
            int size;  // bytes in chunk
            char chunk[8]; // variable length in a real bank
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "fxBank needs 32-bit fields");
static_assert (sizeof (fxBank) >= 160, "the header is 160 bytes");
