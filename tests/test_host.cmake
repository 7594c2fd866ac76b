# A separate copy of the framework with plug-in hosting (VST3 and VST2) on,
# for tests that load the built plug-ins the way a host does. It has no
# plug-in client code, so it never mixes with the plug-in's own copy.
add_library(prismora_test_host STATIC "${CMAKE_CURRENT_LIST_DIR}/support/TestHostLibrary.cpp")
target_link_libraries(prismora_test_host
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
        juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags)
target_compile_definitions(prismora_test_host PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
# The framework's VST2 host compiles against our own interface headers.
target_include_directories(prismora_test_host BEFORE PUBLIC "${PROJECT_SOURCE_DIR}/formats/vst2sdk")
target_include_directories(prismora_test_host PUBLIC "${CMAKE_CURRENT_LIST_DIR}/support")

# A test that acts as a host: links the hosting copy of the framework, never
# the plug-in's code. PRISMORA_BUILD_DIR tells it where the built plug-ins are.
function(prismora_add_host_test name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:prismora_test_host,INCLUDE_DIRECTORIES>
        "${PRISMORA_GENERATED_DIR}")
    target_compile_definitions(${name} PRIVATE
        $<TARGET_PROPERTY:prismora_test_host,COMPILE_DEFINITIONS>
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
