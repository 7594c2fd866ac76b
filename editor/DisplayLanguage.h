#pragma once

#include <juce_core/juce_core.h>

#include "TestHooks.h"

namespace prismora
{
    // The user's first preferred interface language as a tag that begins
    // with the language code ("ja-JP", "ja", "en-US"); "en" when the system
    // tells none.
    juce::String displayLanguage();

    // The language tag of a POSIX locale name ("ja_JP.UTF-8" -> "ja-JP",
    // "de_DE@euro" -> "de-DE"); empty for "C", "POSIX" and names that are
    // no locale.
    juce::String languageTagFromLocaleName (const juce::String& localeName);

    // The default sans-serif typeface named for a display language, or empty
    // to leave the framework's as it is. Case-sensitive prefixes.
    juce::String defaultTypefaceFor (const juce::String& language);

    // The typeface to set as the default for a display language, given the
    // text it has to draw. Windows takes defaultTypefaceFor as it is. Elsewhere
    // that face is often not installed, and a missing default face makes the
    // framework draw no text at all: an installed face that draws every
    // character of `text` takes its place, or empty (leave the framework's
    // face) when there is none.
    juce::String typefaceToSetFor (const juce::String& language, const juce::String& text);
}

#if PRISMORA_TEST_HOOKS
extern "C"
{
    // Makes displayLanguage() answer `language` instead of asking the
    // system; null asks the system again.
    PRISMORA_TEST_EXPORT void prismoraTestSetDisplayLanguage (const char* language);
}
#endif
