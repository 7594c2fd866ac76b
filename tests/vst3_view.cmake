# The built VST3 module's editor view through the bare VST3 interfaces, in an
# X window and a run loop the test provides (no framework in the host).
find_package(X11 REQUIRED)

add_executable(vst3_view_tests "${CMAKE_CURRENT_LIST_DIR}/Vst3ViewTest.cpp")
target_include_directories(vst3_view_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/support")
target_include_directories(vst3_view_tests SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_compile_definitions(vst3_view_tests PRIVATE PRISMORA_VST3_PATH="$<TARGET_FILE:Prismora_VST3>")
target_link_libraries(vst3_view_tests PRIVATE
    GTest::gtest GTest::gtest_main Threads::Threads X11::X11 ${CMAKE_DL_LIBS})
add_dependencies(vst3_view_tests Prismora_VST3)
gtest_discover_tests(vst3_view_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
