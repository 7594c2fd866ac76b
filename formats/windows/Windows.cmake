# The 64-bit Windows build (cross-built with MinGW-w64, see MinGW-w64.cmake).
if(NOT WIN32)
    return()
endif()

set(PRISMORA_WINDOWS_IMAGE_LIBS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
    "Prefix holding static Windows libpng and libjpeg (scripts/windows-image-libs.sh builds them)")

target_include_directories(Prismora PRIVATE "${PRISMORA_WINDOWS_IMAGE_LIBS}/include")
target_compile_options(Prismora PRIVATE "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/MinGWCompat.h")
# zlib again after the image libraries, which need it.
target_link_libraries(Prismora PUBLIC
    "${PRISMORA_WINDOWS_IMAGE_LIBS}/lib/libpng.a"
    "${PRISMORA_WINDOWS_IMAGE_LIBS}/lib/libjpeg.a"
    z)

# The version record, from the same settings the format layers read.
set(_prismora_rc "${CMAKE_CURRENT_BINARY_DIR}/PrismoraVersion.rc")
add_custom_command(OUTPUT "${_prismora_rc}"
    COMMAND juce::juceaide rcfile "$<TARGET_PROPERTY:Prismora,JUCE_INFO_FILE>" "${_prismora_rc}"
    DEPENDS "$<TARGET_PROPERTY:Prismora,JUCE_INFO_FILE>"
    VERBATIM)

# Each Windows module: the version record, its export table named
# "Prismora.dll", and no DLLs needed beyond Windows' own.
function(prismora_windows_module target def_file)
    if(NOT TARGET ${target})
        return()
    endif()

    target_sources(${target} PRIVATE "${_prismora_rc}" "${def_file}")
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
endfunction()

prismora_windows_module(Prismora_VST3 "${CMAKE_CURRENT_LIST_DIR}/Vst3Exports.def")
prismora_windows_module(Prismora_VST "${CMAKE_CURRENT_LIST_DIR}/Vst2Exports.def")
# The AAX stand-in's export table names it "Prismora.aaxdll".
prismora_windows_module(Prismora_AAX "${CMAKE_CURRENT_LIST_DIR}/AaxExports.def")

option(PRISMORA_BUILD_WINDOWS_TESTS "Build the Windows tests (run under Wine)" OFF)
if(PRISMORA_BUILD_WINDOWS_TESTS)
    enable_testing()
    add_subdirectory("${CMAKE_SOURCE_DIR}/tests/windows" "${CMAKE_BINARY_DIR}/tests/windows")
endif()
