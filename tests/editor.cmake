# The editor: construction, binding, painting and dialogs, on a virtual display.
prismora_add_test(editor_tests
    "${CMAKE_CURRENT_LIST_DIR}/support/EditorTestSupport.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorConstructionTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorBindingTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorNonFiniteTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorRenderingTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorDialogTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DisplayLanguageTest.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorImagesTest.cpp")
find_package(X11 REQUIRED)
target_link_libraries(editor_tests PRIVATE X11::X11)
target_compile_definitions(editor_tests PRIVATE PRISMORA_EDITOR_IMAGE_DIR="${PRISMORA_EDITOR_IMAGE_DIR}")
