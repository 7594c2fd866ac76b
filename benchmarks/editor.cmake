# One full paint of the editor, as its timer asks for it 20 times a second.
add_executable(editor_benchmarks "${CMAKE_CURRENT_LIST_DIR}/EditorPaintBenchmark.cpp")
target_include_directories(editor_benchmarks PRIVATE $<TARGET_PROPERTY:Prismora,INCLUDE_DIRECTORIES>)
target_compile_definitions(editor_benchmarks PRIVATE $<TARGET_PROPERTY:Prismora,COMPILE_DEFINITIONS>)
target_link_libraries(editor_benchmarks PRIVATE Prismora juce::pkgconfig_JUCE_IMG_LINUX_DEPS benchmark::benchmark)
