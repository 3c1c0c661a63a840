# sin, cos, sincos, tan, atan, atan2, asin, acos, pow, hypot, log and log10 compiled from
# the GNU C library's own sources (Debian package glibc-source), the way the
# C library compiles them, in its three x86-64 variants, with the dispatcher
# of platform/glibc_math/. Linked into every core library, they replace the C
# library's functions of the same names:
# - on Windows always, so that every result, and so every report, equals the
#   Linux build's bit for bit;
# - on Linux (x86-64, GCC) from the sources of the very version installed,
#   when they are there: the same code without the rounding-mode guard that
#   the C library's tan, sin, cos and atan set at every call (the engine never
#   leaves round-to-nearest, where the guard changes nothing), which makes
#   every call wait for the floating-point work before it. Without the
#   sources, or with LENS_GLIBC_MATH=OFF, the system library is used.
#
# Sets LENS_GLIBC_MATH_COMPILED and, when it is true, defines the target
# lens_glibc_math.

enable_language(C)
set(LENS_GLIBC_MATH AUTO CACHE STRING
    "Compile the math functions from the GNU C library's sources: ON, OFF or AUTO (Windows: always; Linux: when the installed version's sources are found)")
set_property(CACHE LENS_GLIBC_MATH PROPERTY STRINGS ON OFF AUTO)
set(LENS_GLIBC_MATH_COMPILED FALSE)

file(GLOB _lens_glibc_archives /usr/src/glibc/glibc-*.tar.xz)
list(SORT _lens_glibc_archives)
list(LENGTH _lens_glibc_archives _lens_glibc_count)
set(_lens_glibc_default "")
set(_lens_glibc_unusable "")
if(MINGW)
  if(_lens_glibc_count GREATER 0)
    list(GET _lens_glibc_archives -1 _lens_glibc_default)
  endif()
else()
  # The sources of the installed version only: another version's functions
  # may round differently.
  execute_process(COMMAND getconf GNU_LIBC_VERSION OUTPUT_VARIABLE _lens_glibc_system
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "^glibc " "" _lens_glibc_system "${_lens_glibc_system}")
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" OR NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
    set(_lens_glibc_unusable "they are built for x86-64 with GCC only")
  elseif(LENS_SANITIZE OR LENS_FUZZ)
    # The C library's code is not written for the sanitizers' checks.
    set(_lens_glibc_unusable "not in a sanitizer or fuzzing build")
  elseif(_lens_glibc_system STREQUAL "")
    set(_lens_glibc_unusable "the system's C library is not the GNU C library")
  elseif(EXISTS "/usr/src/glibc/glibc-${_lens_glibc_system}.tar.xz")
    set(_lens_glibc_default "/usr/src/glibc/glibc-${_lens_glibc_system}.tar.xz")
  else()
    set(_lens_glibc_unusable "install the Debian package glibc-source (the sources of glibc ${_lens_glibc_system})")
  endif()
endif()
set(LENS_GLIBC_SOURCE_ARCHIVE "${_lens_glibc_default}" CACHE FILEPATH
    "The GNU C library's source archive (Debian package glibc-source)")
if(NOT EXISTS "${LENS_GLIBC_SOURCE_ARCHIVE}")
  # Installed since the last configuration.
  set_property(CACHE LENS_GLIBC_SOURCE_ARCHIVE PROPERTY VALUE "${_lens_glibc_default}")
endif()
if(NOT MINGW AND (LENS_GLIBC_MATH STREQUAL "OFF" OR NOT _lens_glibc_unusable STREQUAL ""))
  if(LENS_GLIBC_MATH STREQUAL "ON")
    message(FATAL_ERROR "LENS_GLIBC_MATH=ON, but the math functions cannot be compiled from the C library's sources: ${_lens_glibc_unusable}")
  elseif(LENS_GLIBC_MATH STREQUAL "OFF")
    message(STATUS "Math functions: the system library's (LENS_GLIBC_MATH=OFF)")
  else()
    message(STATUS "Math functions: the system library's, slower (to compile them in: ${_lens_glibc_unusable})")
  endif()
  return()
endif()
if(NOT EXISTS "${LENS_GLIBC_SOURCE_ARCHIVE}")
  message(FATAL_ERROR "The Windows build needs the GNU C library's sources for its math functions: "
                      "install the Debian package glibc-source, or set LENS_GLIBC_SOURCE_ARCHIVE.")
endif()
set(LENS_GLIBC_MATH_COMPILED TRUE)
message(STATUS "Math functions: compiled from ${LENS_GLIBC_SOURCE_ARCHIVE}")
get_filename_component(_lens_glibc_name "${LENS_GLIBC_SOURCE_ARCHIVE}" NAME)
string(REGEX REPLACE "\\.tar\\.xz$" "" _lens_glibc_name "${_lens_glibc_name}")

set(_lens_glibc_root "${CMAKE_BINARY_DIR}/glibc-source/${_lens_glibc_name}")
set(_lens_glibc_dbl "${_lens_glibc_root}/sysdeps/ieee754/dbl-64")
if(NOT EXISTS "${_lens_glibc_dbl}/s_sin.c" OR "${LENS_GLIBC_SOURCE_ARCHIVE}" IS_NEWER_THAN "${_lens_glibc_dbl}/s_sin.c")
  message(STATUS "Extracting the math sources of ${_lens_glibc_name}")
  file(ARCHIVE_EXTRACT INPUT "${LENS_GLIBC_SOURCE_ARCHIVE}" DESTINATION "${CMAKE_BINARY_DIR}/glibc-source"
       PATTERNS "${_lens_glibc_name}/sysdeps/ieee754/dbl-64/*")
  file(TOUCH "${_lens_glibc_dbl}/s_sin.c")
endif()

get_filename_component(_lens_glibc_here "${CMAKE_CURRENT_LIST_DIR}/../platform/glibc_math" ABSOLUTE)
# The C library's own flags for these files: -O2, rounding-mode-safe constant
# folding, no errno from sqrt; contraction to fused multiply-add as GCC's
# default does wherever the variant's instruction set has it.
set(_lens_glibc_flags
  -O2 -std=gnu11 -fgnu89-inline -frounding-math -fno-math-errno -fmerge-all-constants
  -ffp-contract=fast -w -Werror=implicit-function-declaration -Werror=implicit-int
  -include "${_lens_glibc_here}/prelude.h")
set(_lens_glibc_includes "${_lens_glibc_here}/shim" "${_lens_glibc_root}" "${_lens_glibc_dbl}")

set(_lens_glibc_variant_sources sin_cos.c sincos.c tan.c atan.c atan2.c asin_acos.c pow.c log.c)
list(TRANSFORM _lens_glibc_variant_sources PREPEND "${_lens_glibc_here}/")
set(_lens_glibc_objects)
foreach(variant sse2 fma fma4)
  add_library(lens_glibc_math_${variant} OBJECT ${_lens_glibc_variant_sources})
  target_include_directories(lens_glibc_math_${variant} PRIVATE ${_lens_glibc_includes})
  target_compile_definitions(lens_glibc_math_${variant} PRIVATE LENS_GLIBC_VARIANT=${variant})
  target_compile_options(lens_glibc_math_${variant} PRIVATE ${_lens_glibc_flags})
  list(APPEND _lens_glibc_objects $<TARGET_OBJECTS:lens_glibc_math_${variant}>)
endforeach()
target_compile_options(lens_glibc_math_fma PRIVATE -mfma -mavx2)
target_compile_options(lens_glibc_math_fma4 PRIVATE -mfma4)

# Shared by the variants and compiled once, as in the C library (the argument
# reduction without contraction).
add_library(lens_glibc_math STATIC
  ${_lens_glibc_here}/dispatch.c
  ${_lens_glibc_here}/log10.c
  ${_lens_glibc_here}/hypot.c
  ${_lens_glibc_dbl}/branred.c
  ${_lens_glibc_dbl}/sincostab.c
  ${_lens_glibc_dbl}/math_err.c
  ${_lens_glibc_dbl}/e_pow_log_data.c
  ${_lens_glibc_dbl}/e_exp_data.c
  ${_lens_glibc_dbl}/e_log_data.c
  ${_lens_glibc_objects})
target_include_directories(lens_glibc_math PRIVATE ${_lens_glibc_includes})
target_compile_options(lens_glibc_math PRIVATE ${_lens_glibc_flags})
set_source_files_properties(${_lens_glibc_dbl}/branred.c PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
