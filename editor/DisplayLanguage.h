#pragma once

#include <juce_core/juce_core.h>

#include "TestHooks.h"

namespace prismora
{
    // The user's display language as the framework reports it ("ja-JP").
    juce::String displayLanguage();

    // The default sans-serif typeface for a display language, or empty to
    // leave the framework's as it is. Case-sensitive prefixes.
    juce::String defaultTypefaceFor (const juce::String& language);
}

#if PRISMORA_TEST_HOOKS
extern "C"
{
    // Makes displayLanguage() answer `language` instead of asking the
    // system; null asks the system again.
    PRISMORA_TEST_EXPORT void prismoraTestSetDisplayLanguage (const char* language);
}
#endif
