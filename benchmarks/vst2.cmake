# effSetChunk through the built VST2 module, loaded as a bare host loads it,
# for a good state and for each of the shared damaged states.
if(TARGET Prismora_VST AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_executable(vst2_chunk_benchmarks "${CMAKE_CURRENT_LIST_DIR}/Vst2ChunkBenchmark.cpp")
    target_include_directories(vst2_chunk_benchmarks PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
    target_compile_definitions(vst2_chunk_benchmarks PRIVATE PRISMORA_VST2_PATH="$<TARGET_FILE:Prismora_VST>")
    target_link_libraries(vst2_chunk_benchmarks PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
    add_dependencies(vst2_chunk_benchmarks Prismora_VST)
endif()
