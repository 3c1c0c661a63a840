# Whether the tests and the benchmarks are built. LENS_BUILD_TESTS and
# LENS_BUILD_BENCH are each ON (build them; a missing library is an error),
# OFF, or AUTO (build them when their library is found). After
# lens_resolve_parts() both are plain ON or OFF for the rest of the build
# (tests/, bench/ and plot/ test them), and one configure line says which
# parts are built and why.

# _lens_mode(OPTION OUT): OUT is ON, OFF or AUTO, from the option's value.
macro(_lens_mode option out)
  string(TOUPPER "${${option}}" ${out})
  if(NOT ${out} STREQUAL "AUTO")
    if(${option})
      set(${out} ON)
    else()
      set(${out} OFF)
    endif()
  endif()
endmacro()

# _lens_missing(MODE TEXT): under ON a missing library stops the configure.
macro(_lens_missing mode option text)
  if("${mode}" STREQUAL "ON")
    message(FATAL_ERROR "${option}=ON: ${text}, or configure with -D${option}=OFF")
  endif()
endmacro()

# GoogleTest. Debian packages it for Linux only (libgtest-dev): the cross
# build compiles it from its sources (package googletest), and
# find_package(GTest) then finds these targets.
macro(_lens_find_gtest mode)
  set(_lens_found OFF)
  if(MINGW)
    set(LENS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
    if(EXISTS ${LENS_GOOGLETEST_SOURCE}/CMakeLists.txt)
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
      add_subdirectory(${LENS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      file(WRITE ${CMAKE_BINARY_DIR}/googletest-config/GTestConfig.cmake
           "# GTest::gtest and GTest::gtest_main come from the sources built above.\n")
      set(GTest_DIR ${CMAKE_BINARY_DIR}/googletest-config CACHE PATH "" FORCE)
      set(_lens_found ON)
      set(_lens_why "GoogleTest sources found")
    else()
      set(_lens_why "no GoogleTest sources at ${LENS_GOOGLETEST_SOURCE}: apt-get install googletest")
    endif()
  else()
    find_package(GTest QUIET)
    if(GTest_FOUND)
      set(_lens_found ON)
      set(_lens_why "GoogleTest found")
    else()
      set(_lens_why "GoogleTest not found: apt-get install libgtest-dev")
    endif()
  endif()
  if(NOT _lens_found)
    _lens_missing(${mode} LENS_BUILD_TESTS "${_lens_why}")
  endif()
endmacro()

macro(_lens_find_benchmark mode)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    set(_lens_found ON)
    set(_lens_why "Google Benchmark found")
  else()
    set(_lens_found OFF)
    set(_lens_why "Google Benchmark not found: apt-get install libbenchmark-dev")
    _lens_missing(${mode} LENS_BUILD_BENCH "${_lens_why}")
  endif()
endmacro()

# _lens_settle(OPTION): sets the plain variable OPTION to ON or OFF, which
# hides the cached ON, OFF or AUTO from here on, and _lens_said to the words
# for the configure line.
macro(_lens_settle option)
  set(${option} ${_lens_found})
  if(_lens_found)
    set(_lens_said "built (${_lens_why})")
  else()
    set(_lens_said "not built (${_lens_why})")
  endif()
endmacro()

macro(_lens_switched_off option)
  set(_lens_found OFF)
  set(_lens_why "${option}=OFF")
endmacro()

macro(lens_resolve_parts)
  _lens_mode(LENS_BUILD_TESTS _lens_option_mode)
  if(_lens_option_mode STREQUAL "OFF")
    _lens_switched_off(LENS_BUILD_TESTS)
  else()
    _lens_find_gtest(${_lens_option_mode})
  endif()
  _lens_settle(LENS_BUILD_TESTS)
  set(_lens_tests_said "${_lens_said}")

  _lens_mode(LENS_BUILD_BENCH _lens_option_mode)
  if(_lens_option_mode STREQUAL "OFF")
    _lens_switched_off(LENS_BUILD_BENCH)
  else()
    _lens_find_benchmark(${_lens_option_mode})
  endif()
  _lens_settle(LENS_BUILD_BENCH)
  message(STATUS "lens-engine: tests ${_lens_tests_said}; benchmarks ${_lens_said}")
endmacro()
