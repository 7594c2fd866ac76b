# The VST3 build's own settings. Its class identifiers come from the VST2
# unique ID and the name (JUCE_VST3_CAN_REPLACE_VST2, set for every format
# since the VST2 build answers the same identifier).
if(TARGET Prismora_VST3)
    # Only the VST3 client layer reads this; set it there so the shared code
    # is not rebuilt for it.
    target_compile_definitions(Prismora_VST3 PRIVATE
        JucePlugin_Vst3ComponentFlags=${PRISMORA_VST3_COMPONENT_FLAGS})
endif()

# The framework's VST3 layer trusts every size in a saved state and some of a
# host's arguments. We compile a copy of that one file (the wrapper) with our
# own small patches applied, one file per concern, in the order of their
# names (vst3/patches/*.patch): the state guard (vst3/Vst3StateGuard.cpp)
# checks a state before the layer reads any of it, and the host-call patches
# check a host's indices, pointers and counts. Each must apply exactly
# (--fuzz=0: a hunk never lands on shifted context); configure stops if one
# no longer does.
if(TARGET Prismora_VST3)
    get_target_property(_prismora_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(_prismora_client "${_prismora_juce_modules}/juce_audio_plugin_client")
    set(_prismora_wrapper "${_prismora_client}/VST3/juce_VST3_Wrapper.cpp")
    file(GLOB _prismora_wrapper_patches LIST_DIRECTORIES false CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/vst3/patches/*.patch")
    list(SORT _prismora_wrapper_patches)
    set(_prismora_wrapper_copy "${CMAKE_BINARY_DIR}/framework-patched/juce_VST3_Wrapper.cpp")

    find_program(PRISMORA_PATCH patch REQUIRED)

    # The framework ships the file with CRLF line ends; the patches are
    # written against LF, so the copy is made with LF.
    file(READ "${_prismora_wrapper}" _prismora_text)
    string(REPLACE "\r\n" "\n" _prismora_text "${_prismora_text}")
    file(WRITE "${_prismora_wrapper_copy}" "${_prismora_text}")
    unset(_prismora_text)

    foreach(_prismora_patch_file IN LISTS _prismora_wrapper_patches)
        execute_process(
            COMMAND "${PRISMORA_PATCH}" --batch --forward --fuzz=0 --no-backup-if-mismatch --reject-file=-
                    "${_prismora_wrapper_copy}" "${_prismora_patch_file}"
            RESULT_VARIABLE _prismora_patch_result
            OUTPUT_VARIABLE _prismora_patch_output
            ERROR_VARIABLE _prismora_patch_output)

        if(NOT _prismora_patch_result EQUAL 0)
            file(REMOVE "${_prismora_wrapper_copy}")
            message(FATAL_ERROR "${_prismora_patch_file} no longer applies to ${_prismora_wrapper}"
                                " (the framework or an earlier patch changed?). Update the patch; the VST3 layer"
                                " must not be built unguarded.\n${_prismora_patch_output}")
        endif()
    endforeach()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_prismora_wrapper}" ${_prismora_wrapper_patches})

    # The patched copy takes the place of the framework's own VST3 source; its
    # relative includes of the wrapper's siblings resolve in the framework.
    set_source_files_properties("${_prismora_client}/juce_audio_plugin_client_VST3.cpp"
        PROPERTIES HEADER_FILE_ONLY TRUE)
    set_source_files_properties("${_prismora_wrapper_copy}"
        PROPERTIES INCLUDE_DIRECTORIES "${_prismora_client}/VST3;${CMAKE_CURRENT_LIST_DIR}/vst3")
    target_sources(Prismora_VST3 PRIVATE
        "${_prismora_wrapper_copy}"
        "${CMAKE_CURRENT_LIST_DIR}/vst3/Vst3StateGuard.cpp")
endif()
