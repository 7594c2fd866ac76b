# The built VST3 module against damaged states and odd host calls, through the
# bare VST3 interfaces (no plug-in code); and the state guard on its own.
prismora_add_host_test(vst3_guard_tests
    "${CMAKE_CURRENT_LIST_DIR}/Vst3GuardTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/support/LocalHttpServer.cpp")
target_include_directories(vst3_guard_tests SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

add_executable(vst3_state_guard_tests
    "${CMAKE_CURRENT_LIST_DIR}/Vst3StateGuardTest.cpp"
    "${CMAKE_SOURCE_DIR}/formats/vst3/Vst3StateGuard.cpp")
target_include_directories(vst3_state_guard_tests PRIVATE
    "${CMAKE_SOURCE_DIR}/formats/vst3" "${CMAKE_SOURCE_DIR}/processor" "${CMAKE_CURRENT_LIST_DIR}/support")
target_include_directories(vst3_state_guard_tests SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_link_libraries(vst3_state_guard_tests PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(vst3_state_guard_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
