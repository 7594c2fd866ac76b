#include "EditorTestSupport.h"

#include <DisplayLanguage.h>

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // The glyphs of both Japanese dialogs, and Latin for the IDs.
    const char* const japaneseSample = u8"Prismoraについて サウンドデザイン : トビン・アークウェル 開発（株）販売 Webサイトから新しいバージョンを入手しますか？ はい いいえ";
}

// The interface language as desktop programs take it from the environment.
TEST (DisplayLanguage, TagFromTheLocaleEnvironment)
{
    prismoraTestSetDisplayLanguage (nullptr);

    const struct { const char* language; const char* lcAll; const char* lcMessages; const char* lang; const char* tag; } rows[] {
        // Nothing set, or the plain C locale: English.
        { nullptr, nullptr, nullptr, nullptr, "en" },
        { nullptr, nullptr, nullptr, "C", "en" },
        { nullptr, nullptr, nullptr, "POSIX", "en" },
        { nullptr, nullptr, nullptr, "C.UTF-8", "en" },
        { "", "", "", "", "en" },
        // LANG alone: language and territory, without codeset or modifier.
        { nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja-JP" },
        { nullptr, nullptr, nullptr, "ja_JP.eucJP", "ja-JP" },
        { nullptr, nullptr, nullptr, "ja", "ja" },
        { nullptr, nullptr, nullptr, "en_US.UTF-8", "en-US" },
        { nullptr, nullptr, nullptr, "de_DE@euro", "de-DE" },
        { nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", "de-DE" },
        { nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh-CN" },
        { nullptr, nullptr, nullptr, "es_419.UTF-8", "es-419" },
        // POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG; the first set decides.
        { nullptr, "ja_JP.UTF-8", nullptr, "en_US.UTF-8", "ja-JP" },
        { nullptr, "C", nullptr, "ja_JP.UTF-8", "en" },
        { nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja-JP" },
        { nullptr, nullptr, "POSIX", "ja_JP.UTF-8", "en" },
        { nullptr, "", "", "ja_JP.UTF-8", "ja-JP" },
        // LANGUAGE, a list, comes first: its first entry.
        { "ja", nullptr, nullptr, "en_US.UTF-8", "ja" },
        { "ja:en", nullptr, nullptr, "en_US.UTF-8", "ja" },
        { "en_GB:ja", nullptr, nullptr, "ja_JP.UTF-8", "en-GB" },
        { "ja_JP", "en_US.UTF-8", nullptr, nullptr, "ja-JP" },
        { "pt_BR:pt", nullptr, nullptr, nullptr, "pt-BR" },
        { "sr@latin", nullptr, nullptr, nullptr, "sr" },
        { ":ja", nullptr, nullptr, "en_US.UTF-8", "ja" },
        // ... unless it is C or empty.
        { "C", nullptr, nullptr, "ja_JP.UTF-8", "ja-JP" },
        { "", nullptr, nullptr, "ja_JP.UTF-8", "ja-JP" },
        // Names that are no locale give no language of their own.
        { nullptr, nullptr, nullptr, "../../etc/passwd", "en" },
        { nullptr, nullptr, nullptr, "j", "en" },
        { nullptr, nullptr, nullptr, "japanese", "en" },
        { "1x:ja", nullptr, nullptr, "de_DE.UTF-8", "de-DE" },
        { nullptr, nullptr, nullptr, "ja_JPN.UTF-8", "ja" },
    };

    for (const auto& row : rows)
    {
        ScopedLocaleEnvironment environment (row.language, row.lcAll, row.lcMessages, row.lang);
        auto show = [] (const char* v) { return v == nullptr ? std::string ("unset") : '"' + std::string (v) + '"'; };
        EXPECT_EQ (prismora::displayLanguage(), row.tag)
            << "LANGUAGE " << show (row.language) << ", LC_ALL " << show (row.lcAll)
            << ", LC_MESSAGES " << show (row.lcMessages) << ", LANG " << show (row.lang);
    }
}

TEST (DisplayLanguage, TestHookStillOverridesTheEnvironment)
{
    ScopedLocaleEnvironment environment (nullptr, nullptr, nullptr, "ja_JP.UTF-8");
    prismoraTestSetDisplayLanguage ("en-US");
    EXPECT_EQ (prismora::displayLanguage(), "en-US");
    prismoraTestSetDisplayLanguage (nullptr);
    EXPECT_EQ (prismora::displayLanguage(), "ja-JP");
}

// The face set as the default must be installed and draw the dialog's text:
// a missing default face makes the framework draw no text at all.
TEST (DisplayLanguage, TypefaceToSetIsInstalledAndDrawsTheText)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto sample = utf8 (japaneseSample);

    // The test machine has Debian's IPA Gothic, not the Windows faces.
    ASSERT_TRUE (installed.contains ("IPAPGothic") || installed.contains ("IPAGothic"));
    ASSERT_FALSE (installed.contains ("Meiryo UI"));

    for (const char* language : { "ja-JP", "ja" })
    {
        const auto face = prismora::typefaceToSetFor (language, sample);
        EXPECT_TRUE (installed.contains (face)) << language << ": " << face;

        // Every character has an outline, unlike in a face without them.
        auto typeface = juce::Typeface::createSystemTypefaceFor (juce::Font (face, 16.0f, juce::Font::plain));
        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph (utf8 (u8"株")[0], outline));
        EXPECT_FALSE (outline.isEmpty());
    }

    // A Chinese desktop: the Windows face is missing too; whatever is chosen is installed.
    const auto chinese = prismora::typefaceToSetFor ("zh-CN", "About Prismora");
    EXPECT_TRUE (chinese.isEmpty() || installed.contains (chinese)) << chinese;

    // Other languages leave the framework's face, as on Windows.
    for (const char* language : { "en-US", "de-DE", "JA-JP", "" })
        EXPECT_EQ (prismora::typefaceToSetFor (language, sample), juce::String()) << language;

    // Text that no installed face draws: no face is named rather than a useless one.
    EXPECT_EQ (prismora::typefaceToSetFor ("ja-JP", juce::String::charToString ((juce::juce_wchar) 0x10fffd)), juce::String());
}
