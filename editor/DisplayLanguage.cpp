#include "DisplayLanguage.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>

#if PRISMORA_TEST_HOOKS
 #include <optional>

namespace
{
    std::mutex languageLock;
    std::optional<juce::String> languageOverride;
}

void prismoraTestSetDisplayLanguage (const char* language)
{
    const std::lock_guard<std::mutex> lock (languageLock);

    if (language == nullptr)
        languageOverride.reset();
    else
        languageOverride = juce::String::fromUTF8 (language);
}
#endif

namespace
{
    bool isAsciiLetters (const juce::String& s)
    {
        return s.isNotEmpty() && s.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }

   #if JUCE_LINUX || JUCE_BSD
    juce::String environment (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // What gettext-based programs read for their interface language: the
    // LANGUAGE list first, then the message locale in POSIX precedence.
    juce::String languageFromEnvironment()
    {
        const auto languageList = environment ("LANGUAGE");
        auto first = languageList.upToFirstOccurrenceOf (":", false, false);

        // A list may start with an empty entry (":ja"); the first named one counts.
        if (first.isEmpty())
        {
            juce::StringArray entries;
            entries.addTokens (languageList, ":", {});
            entries.removeEmptyStrings();
            first = entries[0];
        }

        const auto fromList = prismora::languageTagFromLocaleName (first);

        if (fromList.isNotEmpty())
            return fromList;

        // The first of these that is set decides, even when it is "C".
        for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            const auto value = environment (name);

            if (value.isNotEmpty())
            {
                const auto tag = prismora::languageTagFromLocaleName (value);
                return tag.isNotEmpty() ? tag : juce::String ("en");
            }
        }

        return "en";
    }

    // Installed faces that draw Japanese or Chinese, most fitting first,
    // tried after the face named for Windows.
    const char* const japaneseFaces[] { "Meiryo", "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP",
                                        "IPAPGothic", "IPAGothic", "IPAexGothic", "TakaoPGothic", "TakaoGothic",
                                        "VL PGothic", "VL Gothic" };
    const char* const chineseFaces[] { "Microsoft YaHei", "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC",
                                       "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback" };

    // True when `family` is installed and gives every visible character of
    // `text` an outline of its own. A character the face lacks comes out as
    // the face's "missing" glyph (an empty outline or a box), the same for
    // every such character, so a code point no font maps shows what that is.
    bool drawsEveryCharacter (const juce::String& family, const juce::String& text)
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (juce::Font (family, 16.0f, juce::Font::plain));

        if (typeface == nullptr)
            return false;

        juce::Path missing;
        typeface->getOutlineForGlyph (0x10fffd, missing);

        juce::String checked;

        for (auto c : text)
        {
            if (juce::CharacterFunctions::isWhitespace (c) || checked.containsChar (c))
                continue;

            checked += juce::String::charToString (c);

            juce::Path outline;

            if (! typeface->getOutlineForGlyph ((int) c, outline) || outline.isEmpty() || outline == missing)
                return false;
        }

        return checked.isNotEmpty();
    }

    juce::String installedFaceFor (const juce::String& namedFace, const juce::String& language, const juce::String& text)
    {
        // Fonts are found once per process (the framework scans them once too);
        // editors are opened again and again.
        static std::mutex cacheLock;
        static std::map<juce::String, juce::String> cache;

        const auto key = namedFace + "\n" + text;
        const std::lock_guard<std::mutex> lock (cacheLock);

        if (const auto found = cache.find (key); found != cache.end())
            return found->second;

        const bool japanese = language.startsWith ("ja");
        const auto installed = juce::Font::findAllTypefaceNames();
        juce::StringArray candidates (namedFace);

        if (japanese)
            for (auto* face : japaneseFaces)
                candidates.add (face);
        else
            for (auto* face : chineseFaces)
                candidates.add (face);

        // Any other installed face that draws the text, as fontconfig would offer.
        candidates.addArray (installed);
        candidates.removeDuplicates (false);

        // The language's own script too: the Chinese desktop's dialogs are
        // English, and any Latin face would draw those.
        const juce::String script (juce::CharPointer_UTF8 (japanese ? "日本語" : "中文"));
        juce::String chosen;

        for (const auto& face : candidates)
        {
            if (installed.contains (face) && drawsEveryCharacter (face, text + script))
            {
                chosen = face;
                break;
            }
        }

        cache[key] = chosen;
        return chosen;
    }
   #endif
}

juce::String prismora::languageTagFromLocaleName (const juce::String& localeName)
{
    // language[_territory][.codeset][@modifier]
    const auto name = localeName.trim().upToFirstOccurrenceOf ("@", false, false)
                                       .upToFirstOccurrenceOf (".", false, false);

    if (name == "C" || name == "POSIX")
        return {};

    const auto language = name.upToFirstOccurrenceOf ("_", false, false);
    const auto territory = name.fromFirstOccurrenceOf ("_", false, false);

    if (! isAsciiLetters (language) || language.length() < 2 || language.length() > 3)
        return {};

    auto tag = language.toLowerCase();

    if (territory.length() == 2 && isAsciiLetters (territory))
        tag << "-" << territory.toUpperCase();
    else if (territory.length() == 3 && territory.containsOnly ("0123456789"))
        tag << "-" << territory;

    return tag;
}

juce::String prismora::displayLanguage()
{
   #if PRISMORA_TEST_HOOKS
    {
        const std::lock_guard<std::mutex> lock (languageLock);

        if (languageOverride)
            return *languageOverride;
    }
   #endif

   #if JUCE_LINUX || JUCE_BSD
    // The framework answers here with the locale's names ("Japanese-Japan").
    return languageFromEnvironment();
   #else
    return juce::SystemStats::getDisplayLanguage();
   #endif
}

juce::String prismora::defaultTypefaceFor (const juce::String& language)
{
    if (language.startsWith ("zh"))
        return "Microsoft YaHei UI";

    if (language.startsWith ("ja"))
        return "Meiryo UI";

    return {};
}

juce::String prismora::typefaceToSetFor (const juce::String& language, const juce::String& text)
{
    const auto named = defaultTypefaceFor (language);

   #if JUCE_LINUX || JUCE_BSD
    if (named.isNotEmpty())
        return installedFaceFor (named, language, text);
   #else
    juce::ignoreUnused (text);
   #endif

    return named;
}
