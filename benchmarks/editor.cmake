# One full paint of the editor, as its timer asks for it 20 times a second,
# and the choice of the default face for a Japanese desktop.
prismora_add_benchmark(editor_benchmarks "${CMAKE_CURRENT_LIST_DIR}/EditorPaintBenchmark.cpp")
