# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers. The -posix thread model is the one with
# std::thread. Libraries built for the target (tools/build-windows.sh puts them in MIVO_WINDOWS_PREFIX) are
# found beside the MinGW sysroot; programs of the build machine (juceaide, ninja) come from the host.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MIVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MIVO_MINGW_TRIPLET}-windres)

# Try-compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIVO_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${MIVO_MINGW_TRIPLET} ${MIVO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC, C++ and thread runtimes go into each binary, so that it needs only Windows' own DLLs.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()
