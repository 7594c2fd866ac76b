# The AAX build: its description helpers linked in directly, and the built
# module loaded by a recording host (no AAX host runs here).
set(prismora_aax_dir "${CMAKE_CURRENT_LIST_DIR}/../formats/aax")

prismora_add_test(aax_description_tests
    "${CMAKE_CURRENT_LIST_DIR}/AaxDescriptionTest.cpp"
    "${prismora_aax_dir}/AaxDescription.cpp"
    "${prismora_aax_dir}/AaxInstance.cpp")
target_include_directories(aax_description_tests PRIVATE "${prismora_aax_dir}")

add_executable(aax_host_tests
    "${CMAKE_CURRENT_LIST_DIR}/AaxHostTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/AaxProcessingTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/support/LocalHttpServer.cpp")
target_include_directories(aax_host_tests PRIVATE
    "${prismora_aax_dir}" "${CMAKE_CURRENT_LIST_DIR}/support" "${PRISMORA_GENERATED_DIR}")
target_compile_definitions(aax_host_tests PRIVATE PRISMORA_AAX_MODULE="$<TARGET_FILE:Prismora_AAX>")
target_link_libraries(aax_host_tests PRIVATE GTest::gtest GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
add_dependencies(aax_host_tests Prismora_AAX)
gtest_discover_tests(aax_host_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
