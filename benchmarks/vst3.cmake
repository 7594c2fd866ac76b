# setState through the built VST3 module, loaded as a bare host loads it, for
# every envelope row of the guard tests through every kind of host stream.
if(TARGET Prismora_VST3 AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(_prismora_vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
    add_executable(vst3_state_benchmarks
        "${CMAKE_CURRENT_LIST_DIR}/Vst3StateBenchmark.cpp"
        "${_prismora_vst3_sdk}/pluginterfaces/base/funknown.cpp")
    target_include_directories(vst3_state_benchmarks PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
    target_include_directories(vst3_state_benchmarks SYSTEM PRIVATE "${_prismora_vst3_sdk}")
    target_compile_definitions(vst3_state_benchmarks PRIVATE PRISMORA_VST3_PATH="$<TARGET_FILE:Prismora_VST3>")
    target_link_libraries(vst3_state_benchmarks PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
    add_dependencies(vst3_state_benchmarks Prismora_VST3)
endif()
