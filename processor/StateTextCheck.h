#pragma once

#include <string_view>

namespace prismora::state
{
    // True when the saved state's XML text may be handed to the framework's
    // reader: a complete document in the plain form our writer uses, within
    // the limits of StateLimits.h. Bytes outside ASCII only ever count as
    // text, so the answer is the same before and after the UTF-8 clean-up.
    bool isReadableStateText (std::string_view text);
}
