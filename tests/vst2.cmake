# The VST2 build: our interface headers' layout, and the built Prismora.so
# loaded the way hosts load it.

prismora_add_test(vst2_interface_tests "${CMAKE_CURRENT_LIST_DIR}/Vst2InterfaceTest.cpp")

# A bare host written in the tests: dlopen, VSTPluginMain and a recording
# callback, no framework in between.
find_package(X11 REQUIRED)

function(prismora_add_vst2_host_test name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE
        "${CMAKE_CURRENT_LIST_DIR}/support"
        "${PROJECT_SOURCE_DIR}/formats/vst2sdk")
    target_include_directories(${name} SYSTEM PRIVATE
        $<TARGET_PROPERTY:juce::juce_vst3_headers,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE
        PRISMORA_VST2_PATH="$<TARGET_FILE:Prismora_VST>"
        PRISMORA_VST3_PATH="$<TARGET_FILE:Prismora_VST3>")
    target_link_libraries(${name} PRIVATE
        GTest::gtest GTest::gtest_main Threads::Threads X11::X11 ${CMAKE_DL_LIBS})
    add_dependencies(${name} Prismora_VST Prismora_VST3)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
endfunction()

prismora_add_vst2_host_test(vst2_host_tests
    "${CMAKE_CURRENT_LIST_DIR}/Vst2EntryTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Vst2DispatcherTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Vst2EditorTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Vst2HostileCallsTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Vst2HostValuesTest.cpp")

# The framework's own VST2 host (switched on in test_host.cmake).

prismora_add_host_test(vst2_juce_host_tests "${CMAKE_CURRENT_LIST_DIR}/Vst2JuceHostTest.cpp")
target_compile_definitions(vst2_juce_host_tests PRIVATE PRISMORA_VST2_PATH="$<TARGET_FILE:Prismora_VST>")
