# The editor: its window, look-and-feel and dialogs, with the six pictures
# compiled into the plug-in.

# Tests may point this at another folder of images with the same names.
set(PRISMORA_EDITOR_IMAGE_DIR "${CMAKE_CURRENT_LIST_DIR}/images" CACHE PATH "Folder of the editor's PNG images")

set(prismora_editor_images
    "${PRISMORA_EDITOR_IMAGE_DIR}/backgroundImage.png"
    "${PRISMORA_EDITOR_IMAGE_DIR}/sliderThumbImage.png"
    "${PRISMORA_EDITOR_IMAGE_DIR}/enableButtonImage.png"
    "${PRISMORA_EDITOR_IMAGE_DIR}/logoImage.png"
    "${PRISMORA_EDITOR_IMAGE_DIR}/digitStripImage.png"
    "${PRISMORA_EDITOR_IMAGE_DIR}/decimalPointImage.png")

juce_add_binary_data(PrismoraImages
    NAMESPACE PrismoraImages
    HEADER_NAME PrismoraImages.h
    SOURCES ${prismora_editor_images})
set_target_properties(PrismoraImages PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The framework's rule only watches the list of names: regenerate when a
# picture itself changes too.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_PrismoraImages/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${prismora_editor_images})

set(prismora_editor_sources
    "${CMAKE_CURRENT_LIST_DIR}/PrismoraAudioProcessorEditor.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorDialogs.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorReadouts.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/CustomLookAndFeel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DisplayLanguage.cpp")

target_sources(Prismora PRIVATE ${prismora_editor_sources})
target_link_libraries(Prismora PUBLIC PrismoraImages)
