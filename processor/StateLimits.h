#pragma once

#include <cstddef>

// How large a saved state we read at all. Our writer's blob is 125 bytes
// (361 with the VST3 layer's envelopes and trailer); anything far beyond
// that is not a state of ours and is refused before any of it is copied.
namespace prismora::statelimits
{
    // The processor's blob: header, XML text and its terminating zero.
    constexpr std::size_t maxBlobBytes = 64 * 1024;

    // Elements (CDATA sections count as one each: the framework makes a node
    // of each) and attributes in the XML text. Ours writes one element with
    // four attributes; these leave room for any later version's additions
    // and for tools that annotate the text. The framework's reader allocates
    // a node per element and attribute and files every element and attribute
    // name in one sorted, process-wide pool, so a text of many distinct names
    // costs time in square of their count: with these limits a text stays
    // well under a millisecond to read.
    constexpr int maxElements   = 256;
    constexpr int maxAttributes = 1024;
}
