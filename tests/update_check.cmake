# The update check against servers the tests start on 127.0.0.1
# (python3 and openssl serve and sign the TLS case).
prismora_add_test(update_check_tests
    "${CMAKE_CURRENT_LIST_DIR}/UpdateCheckTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/support/LocalHttpServer.cpp")
target_compile_definitions(update_check_tests PRIVATE
    PRISMORA_TEST_SUPPORT_DIR="${CMAKE_CURRENT_LIST_DIR}/support")
