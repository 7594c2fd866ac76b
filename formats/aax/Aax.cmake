# The AAX build: the shared code plus our own entry layer (AaxInterface.h is
# its stand-in for the host's side), put together the way the framework puts
# its other format modules together, since it makes no AAX target here.
# Output: Prismora_artefacts/<config>/AAX/Prismora.aaxplugin/Contents/<arch>-linux/Prismora.so,
# on Windows .../Contents/x64/Prismora.aaxplugin, where a Windows AAX bundle
# keeps its module (version record and export table: formats/windows).

set(PRISMORA_AAX_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/AaxRegistration.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/AaxDescription.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/AaxInstance.cpp")

add_library(Prismora_AAX MODULE ${PRISMORA_AAX_SOURCES})
prismora_own_warnings(${PRISMORA_AAX_SOURCES})

prismora_use_shared_code(Prismora_AAX)
target_include_directories(Prismora_AAX PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(Prismora_AAX PRIVATE juce::juce_recommended_config_flags)

set(_prismora_aax_bundle "${CMAKE_CURRENT_BINARY_DIR}/Prismora_artefacts/$<CONFIG>/AAX/${PRISMORA_NAME}.aaxplugin")

if(WIN32)
    set_target_properties(Prismora_AAX PROPERTIES
        OUTPUT_NAME "${PRISMORA_NAME}"
        PREFIX ""
        SUFFIX ".aaxplugin"
        LIBRARY_OUTPUT_DIRECTORY "${_prismora_aax_bundle}/Contents/x64")
else()
    target_link_options(Prismora_AAX PRIVATE "-Wl,--no-undefined")

    set_target_properties(Prismora_AAX PROPERTIES
        OUTPUT_NAME "${PRISMORA_NAME}"
        PREFIX ""
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY "${_prismora_aax_bundle}/Contents/${JUCE_TARGET_ARCHITECTURE}-linux"
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endif()

add_dependencies(Prismora_All Prismora_AAX)
