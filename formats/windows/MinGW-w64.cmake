# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model:
# the win32 one lacks std::mutex and std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine (see the runner beside this file).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")

# The framework's CMake package is the build machine's own (juceaide runs
# here), so find it outside the Windows root.
if(NOT JUCE_DIR)
    file(GLOB _juce_package_dirs /usr/lib/*/cmake/JUCE-*)
    list(GET _juce_package_dirs 0 _juce_package_dir)
    set(JUCE_DIR "${_juce_package_dir}" CACHE PATH "The framework's CMake package")
endif()
