# The processor's own tests. Each program that constructs processors links
# OfflineUpdateCheck.cpp, which keeps their update checks off the network.
set(prismora_offline "${CMAKE_CURRENT_LIST_DIR}/support/OfflineUpdateCheck.cpp")

prismora_add_test(processor_tests
    "${CMAKE_CURRENT_LIST_DIR}/ProcessorAnswersTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/BlockProcessingTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/SavedStateTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DamagedStateTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/IdentityTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/BankRecordTest.cpp"
    ${prismora_offline})

# Replaces global operator new, so it gets a program of its own.
prismora_add_test(no_allocation_tests
    "${CMAKE_CURRENT_LIST_DIR}/NoAllocationTest.cpp"
    ${prismora_offline})
