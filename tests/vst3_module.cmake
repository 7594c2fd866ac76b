# The built VST3 module through the bare VST3 interfaces (the SDK headers the
# framework bundles; no plug-in code) and its saved state through the
# framework's host. Counts processors through the local update server.
prismora_add_host_test(vst3_module_tests
    "${CMAKE_CURRENT_LIST_DIR}/Vst3ModuleTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/support/LocalHttpServer.cpp")
target_include_directories(vst3_module_tests SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
