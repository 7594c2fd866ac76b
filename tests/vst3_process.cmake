# The built VST3 module against odd audio blocks, processing set-ups, bus
# arrangements and parameter values, through the bare VST3 interfaces.
prismora_add_host_test(vst3_process_tests "${CMAKE_CURRENT_LIST_DIR}/Vst3ProcessTest.cpp")
target_include_directories(vst3_process_tests SYSTEM PRIVATE
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
