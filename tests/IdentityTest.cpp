// The build-time identity every format layer publishes, as the shared code
// sees it.

#include "ExpectedIdentity.h"

#include <PrismoraIdentity.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>

namespace expected = prismora::test::expected;

TEST (Identity, SettingsHoldTheProductsValues)
{
    EXPECT_STREQ (JucePlugin_Name, expected::name);
    EXPECT_STREQ (JucePlugin_Desc, JucePlugin_Name);
    EXPECT_STREQ (JucePlugin_Manufacturer, expected::company);
    EXPECT_STREQ (JucePlugin_VersionString, expected::version);
    EXPECT_EQ (JucePlugin_VersionCode, expected::versionCode);
    EXPECT_EQ (JucePlugin_ManufacturerCode, expected::manufacturerCode);
    EXPECT_EQ (JucePlugin_PluginCode, expected::pluginCode);
    EXPECT_EQ (JucePlugin_VSTUniqueID, JucePlugin_PluginCode);
    EXPECT_EQ (JucePlugin_AAXManufacturerCode, JucePlugin_ManufacturerCode);
    EXPECT_EQ (JucePlugin_AAXProductId, JucePlugin_PluginCode);
    EXPECT_EQ (JucePlugin_AAXCategory, 2);
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx");
    EXPECT_EQ (JUCE_VST3_CAN_REPLACE_VST2, 1);

    // The version code and text carry the same three numbers.
    EXPECT_EQ (PRISMORA_VERSION_CODE,
               (expected::versionMajor << 16) | (expected::versionMinor << 8) | expected::versionRelease);
    EXPECT_STREQ (PRISMORA_VERSION_STRING, JucePlugin_VersionString);
}

// The web site is an HTTPS root, the e-mail and the AAX identifier come from
// the same domain, and the update check asks that domain's server.
TEST (Identity, AddressesShareTheMakersDomain)
{
    const juce::String website (JucePlugin_ManufacturerWebsite);
    EXPECT_TRUE (website.startsWith ("https://")) << website;
    EXPECT_FALSE (website.fromFirstOccurrenceOf ("://", false, false).containsChar ('/')) << website;

    const auto host = website.fromFirstOccurrenceOf ("://", false, false);
    const auto domain = host.fromFirstOccurrenceOf ("www.", false, false);
    EXPECT_EQ (juce::String (JucePlugin_ManufacturerEmail), "support@" + domain);

    juce::StringArray labels;
    labels.addTokens (domain, ".", {});
    juce::StringArray reversed;
    for (int i = labels.size(); --i >= 0;)
        reversed.add (labels[i]);
    EXPECT_EQ (juce::String (JUCE_STRINGIFY (JucePlugin_AAXIdentifier)), reversed.joinIntoString (".") + ".Prismora");

    EXPECT_EQ (juce::String (PRISMORA_UPDATE_ADDRESS), website + expected::updatePath);
}

// Every text fits its narrowest published field with room for a terminator.
TEST (Identity, TextsFitTheirFields)
{
    EXPECT_LT (std::strlen (JucePlugin_Name), 64u);
    EXPECT_LT (std::strlen (JucePlugin_Manufacturer), 64u);
    EXPECT_LT (std::strlen (JucePlugin_Name), 65u);
    EXPECT_LT (std::strlen (JucePlugin_VersionString), 64u);
    EXPECT_LT (std::strlen ("Component Controller Class"), 32u);
    EXPECT_LT (std::strlen (JucePlugin_Name), 9u);   // so the last byte of the class identifiers is 0
}
