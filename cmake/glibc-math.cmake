# The Windows build's sin, cos, sincos, tan, atan, asin, acos, pow, log and
# log10: the GNU C library's own sources (Debian package glibc-source),
# compiled the way the C library compiles them, in its three x86-64 variants,
# with the dispatcher of platform/glibc_math/. Linked into lens_core, they replace the C runtime's
# functions, so that every result, and so every report, equals the Linux
# build's bit for bit.
#
# Defines the target lens_glibc_math.

enable_language(C)

file(GLOB _lens_glibc_archives /usr/src/glibc/glibc-*.tar.xz)
list(SORT _lens_glibc_archives)
list(LENGTH _lens_glibc_archives _lens_glibc_count)
if(_lens_glibc_count GREATER 0)
  list(GET _lens_glibc_archives -1 _lens_glibc_default)
else()
  set(_lens_glibc_default "")
endif()
set(LENS_GLIBC_SOURCE_ARCHIVE "${_lens_glibc_default}" CACHE FILEPATH
    "The GNU C library's source archive (Debian package glibc-source)")
if(NOT EXISTS "${LENS_GLIBC_SOURCE_ARCHIVE}")
  message(FATAL_ERROR "The Windows build needs the GNU C library's sources for its math functions: "
                      "install the Debian package glibc-source, or set LENS_GLIBC_SOURCE_ARCHIVE.")
endif()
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

set(_lens_glibc_variant_sources sin_cos.c sincos.c tan.c atan.c asin_acos.c pow.c log.c)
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
