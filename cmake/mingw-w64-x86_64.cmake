# Cross build of the Windows executables on Debian with mingw-w64
# (packages g++-mingw-w64-x86-64-posix and, to run the tests, wine64):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The executables are linked statically (libgcc, libstdc++ and winpthreads
# included), so each .exe is one file that needs only the DLLs every Windows
# machine has. The tests run under wine through CMake's emulator hook.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LENS_MINGW_TRIPLET x86_64-w64-mingw32)
# The "-posix" compilers use the winpthreads threading model, which
# std::thread needs with GCC 12.
find_program(CMAKE_C_COMPILER NAMES ${LENS_MINGW_TRIPLET}-gcc-posix ${LENS_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${LENS_MINGW_TRIPLET}-g++-posix ${LENS_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${LENS_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LENS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable of the build, the test programs included, is one
# self-contained file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs (and gtest_discover_tests) run under wine. wine64 is called
# directly: Debian's "wine" wrapper warns on standard error about a missing
# 32-bit wine.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(LENS_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT LENS_WINE)
    find_program(LENS_WINE NAMES wine64 wine)
  endif()
  if(LENS_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LENS_WINE})
  endif()
endif()
