#pragma once

// Checks a state handed to the VST3 component before the framework's VST3
// layer reads any of it. The framework's readers of the VST2-compatible
// forms ('VstW' header, 'CcnK'/'FBCh' bank, 'VST3' preset file) and of its
// own private data ("JUCEPrivateData" closing a chunk) trust every size and
// count they find; this says which bytes they may read, or that the state is
// damaged and must be refused as a whole. Plain C++, no framework.

#include "StateLimits.h"

#include <cstddef>
#include <vector>

namespace prismora::vst3guard
{
    // A whole state: the processor's blob and room for everything around it,
    // both far beyond what we write (361 bytes: a 16-byte header, the 160-byte
    // bank record, the 125-byte blob and 60 bytes of private data). The room
    // covers the header and bank record, a preset file's header and chunk
    // list with the host's own entries in it (controller data, metadata) and
    // private data, with the blob's margin again. A larger state is refused
    // before the layer copies any of it (of a stream that does not tell its
    // size, it reads no more than this and one block).
    inline constexpr std::size_t envelopeAllowance = 64 * 1024;
    inline constexpr std::size_t maxStateBytes = statelimits::maxBlobBytes + envelopeAllowance;

    // Names in the private data (each tree's type and each property's name).
    // The framework writes two; it adds every distinct one to a string pool
    // that costs more with each name and is emptied only now and then.
    inline constexpr int maxPrivateDataNames = 64;

    struct Slice
    {
        std::size_t offset = 0, size = 0;
    };

    // The processor chunks of a state, each to be handed to the framework's
    // chunk reader (which splits off its private data), in order; or none
    // and `sound` false when the state is damaged.
    struct Reading
    {
        bool sound = false;
        std::vector<Slice> chunks;
    };

    // `vst2Forms`: the layer also takes the VST2-compatible forms (it does
    // when it replaces a VST2 build). A state that starts like one of those
    // forms is read as that form or not at all.
    Reading readingOf (const void* data, std::size_t size, bool vst2Forms);

    // The parts, each on its own bytes.
    bool wrapperBlockChunk (const unsigned char* data, std::size_t size, Slice& chunk);   // 'VstW' ...
    bool bankRecordChunk (const unsigned char* data, std::size_t size, Slice& chunk);     // 'CcnK' ... 'FBCh'
    bool presetFileChunks (const unsigned char* data, std::size_t size, std::vector<Slice>& chunks);   // 'VST3'

    // True when the chunk carries no private data, or private data that the
    // framework can read whole: a size that fits and a value tree that ends
    // inside it, with sane counts, few names, no deep nesting, and names and
    // strings of well-formed UTF-8 closed by their zero byte.
    bool privateDataIsSound (const unsigned char* chunk, std::size_t size);
    bool valueTreeIsSound (const unsigned char* data, std::size_t size);

    // The framework's marker at the very end of a chunk with private data.
    inline constexpr char privateDataMarker[] = "JUCEPrivateData";
    inline constexpr std::size_t privateDataMarkerSize = sizeof (privateDataMarker) - 1;
}
