#pragma once

#include <cmath>

// The editor has one size; a host scales it by a content factor. A factor
// that is not a number, not positive, or far beyond any display's scale
// would size the editor with undefined arithmetic (or to nothing): such a
// request leaves the factor as it was.
namespace prismora::contentscale
{
    constexpr float smallest = 0.25f;
    constexpr float largest  = 8.0f;

    inline bool isUsable (double factor)
    {
        return std::isfinite (factor) && factor >= smallest && factor <= largest;
    }
}
