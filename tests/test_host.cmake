# The framework for tests that load the built plug-ins the way a host does.
# Its modules are compiled with the plug-in's own definitions, include paths
# and code options, so each unit is the plug-in's to the letter and the
# compiler cache serves it; only juce_audio_processors differs, with plug-in
# hosting (VST3 and VST2) switched on. It has no plug-in client code, so it
# never mixes with the plug-in's own copy.
add_library(prismora_test_host STATIC "${CMAKE_CURRENT_LIST_DIR}/support/TestHostLibrary.cpp")
target_link_libraries(prismora_test_host
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
        juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags)
target_compile_definitions(prismora_test_host PUBLIC $<TARGET_PROPERTY:Prismora,COMPILE_DEFINITIONS>)
target_include_directories(prismora_test_host PUBLIC $<TARGET_PROPERTY:Prismora,INCLUDE_DIRECTORIES>)
# The plug-in's definitions switch the network client on.
if(TARGET juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
    target_link_libraries(prismora_test_host PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
endif()
target_compile_options(prismora_test_host PRIVATE $<TARGET_PROPERTY:Prismora,COMPILE_OPTIONS>)
foreach(property IN ITEMS POSITION_INDEPENDENT_CODE VISIBILITY_INLINES_HIDDEN C_VISIBILITY_PRESET CXX_VISIBILITY_PRESET)
    get_target_property(value Prismora ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
        set_target_properties(prismora_test_host PROPERTIES ${property} "${value}")
    endif()
endforeach()
set(prismora_test_hosting JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=1)
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
    TARGET_DIRECTORY prismora_test_host
    PROPERTIES COMPILE_DEFINITIONS "${prismora_test_hosting}")

# Compiled after the plug-in's framework (a target dependency alone orders
# only the links), so the cache already holds the units they share.
set(prismora_shared_code_built "${CMAKE_CURRENT_BINARY_DIR}/shared-code-built.stamp")
add_custom_command(OUTPUT "${prismora_shared_code_built}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${prismora_shared_code_built}"
    DEPENDS Prismora
    VERBATIM)
target_sources(prismora_test_host PRIVATE "${prismora_shared_code_built}")
foreach(module IN ITEMS juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra juce_audio_basics)
    set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp"
        TARGET_DIRECTORY prismora_test_host
        PROPERTIES OBJECT_DEPENDS "${prismora_shared_code_built}")
endforeach()

# A test that acts as a host: links the hosting copy of the framework, never
# the plug-in's code. PRISMORA_BUILD_DIR tells it where the built plug-ins are.
function(prismora_add_host_test name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:prismora_test_host,INCLUDE_DIRECTORIES>
        "${CMAKE_CURRENT_SOURCE_DIR}/support")
    target_compile_definitions(${name} PRIVATE
        $<TARGET_PROPERTY:prismora_test_host,COMPILE_DEFINITIONS>
        ${prismora_test_hosting}
        CMAKE_BUILD_TYPE_NAME="$<CONFIG>")
    target_link_libraries(${name} PRIVATE
        prismora_test_host
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        GTest::gtest
        GTest::gtest_main
        Threads::Threads
        ${CMAKE_DL_LIBS})
    add_dependencies(${name} Prismora_All)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 120 ENVIRONMENT "PRISMORA_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
