#include "DisplayLanguage.h"

#if PRISMORA_TEST_HOOKS
 #include <mutex>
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

juce::String prismora::displayLanguage()
{
   #if PRISMORA_TEST_HOOKS
    {
        const std::lock_guard<std::mutex> lock (languageLock);

        if (languageOverride)
            return *languageOverride;
    }
   #endif

    return juce::SystemStats::getDisplayLanguage();
}

juce::String prismora::defaultTypefaceFor (const juce::String& language)
{
    if (language.startsWith ("zh"))
        return "Microsoft YaHei UI";

    if (language.startsWith ("ja"))
        return "Meiryo UI";

    return {};
}
