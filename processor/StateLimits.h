#pragma once

#include <cstddef>

// How large a saved state we read at all. Our writer's blob is 125 bytes
// (361 with the VST3 layer's envelopes and trailer); anything far beyond
// that is not a state of ours and is refused before any of it is copied.
namespace prismora::statelimits
{
    // The processor's blob: header, XML text and its terminating zero.
    constexpr std::size_t maxBlobBytes = 64 * 1024;
}
