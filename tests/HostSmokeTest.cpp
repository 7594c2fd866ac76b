/*
 * Finds the built VST3 bundle under the directory named by PRISMORA_BUILD_DIR and the build type,
 * opens its module offline, then lets JUCE's own VST3 host scan it. The scan must find exactly one
 * plug-in whose name and maker match the expected identity.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include "ExpectedIdentity.h"
#include "OfflineModule.h"

#include <gtest/gtest.h>

TEST (HostSmoke, Vst3BundleLoadsThroughTheFrameworksHost)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File buildDir (juce::String (std::getenv ("PRISMORA_BUILD_DIR")));
    const auto bundle = buildDir.getChildFile ("Prismora_artefacts")
                            .getChildFile (juce::String (CMAKE_BUILD_TYPE_NAME))
                            .getChildFile ("VST3/Prismora.vst3");
    ASSERT_TRUE (bundle.exists()) << bundle.getFullPathName();

    // Describing the plug-in creates an instance, whose update check must stay local.
    std::string error;
    void* module = prismora::test::openModuleOffline (bundle, error);
    ASSERT_NE (module, nullptr) << error;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, prismora::test::expected::name);
    EXPECT_EQ (found[0]->manufacturerName, prismora::test::expected::company);

    // The handle is held until after the scan, so the module stays loaded while the host describes
    // it.
    dlclose (module);
}
