prismora_add_test(processor_tests
    "${CMAKE_CURRENT_LIST_DIR}/ProcessorAnswersTest.cpp")
