# The VST3 build's own settings. Its class identifiers come from the VST2
# unique ID and the name (JUCE_VST3_CAN_REPLACE_VST2, set for every format
# since the VST2 build answers the same identifier).
if(TARGET Prismora_VST3)
    # Only the VST3 client layer reads this; set it there so the shared code
    # is not rebuilt for it.
    target_compile_definitions(Prismora_VST3 PRIVATE
        JucePlugin_Vst3ComponentFlags=${PRISMORA_VST3_COMPONENT_FLAGS})
endif()
