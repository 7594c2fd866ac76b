# The built VST3 module driven through the framework's own VST3 host.
prismora_add_host_test(vst3_host_tests "${CMAKE_CURRENT_LIST_DIR}/Vst3HostTest.cpp")
