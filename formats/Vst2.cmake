# The VST2 build (Prismora.so on Linux) compiles against our own interface
# headers. Put them first on the shared code's include path so that no other
# copy of pluginterfaces/vst2.x on the system can be picked up instead.
target_include_directories(Prismora BEFORE PUBLIC "${CMAKE_CURRENT_LIST_DIR}/vst2sdk")

if(TARGET Prismora_VST)
    # The framework would name it libPrismora.so; hosts list plug-ins by file name.
    set_target_properties(Prismora_VST PROPERTIES PREFIX "")

    # Our export puts a dispatcher of our own in front of the framework's
    # (see the source): the framework's entry is renamed, on every platform.
    get_target_property(_prismora_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set_source_files_properties(
        "${_prismora_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp"
        PROPERTIES COMPILE_DEFINITIONS "VSTPluginMain=prismoraFrameworkVSTPluginMain")

    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_SYSTEM_NAME MATCHES ".*BSD")
        # The framework also exports the older entry name "main", which calls
        # its own entry directly: point it at ours, so no host gets around the front.
        target_link_options(Prismora_VST PRIVATE "LINKER:--defsym=main=VSTPluginMain")
    endif()

    if(WIN32)
        # The framework marks its entry for export, and the linker honours that
        # beside Vst2Exports.def: unmarked, only our VSTPluginMain is exported.
        set_property(SOURCE "${_prismora_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp"
                     APPEND PROPERTY COMPILE_DEFINITIONS "dllexport=")
    endif()
    target_sources(Prismora_VST PRIVATE
        "${CMAKE_CURRENT_LIST_DIR}/Vst2Entry.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/Vst2ParameterGuard.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/Vst2ProcessGuard.cpp")
endif()
