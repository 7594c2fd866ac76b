# Reading saved states: ours, each damaged state of the shared table, and
# large texts that pass or fail the reader's check.
prismora_add_benchmark(state_benchmarks "${CMAKE_CURRENT_LIST_DIR}/StateReaderBenchmark.cpp")
