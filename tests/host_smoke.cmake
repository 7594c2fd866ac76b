prismora_add_host_test(host_smoke_tests "${CMAKE_CURRENT_LIST_DIR}/HostSmokeTest.cpp")
