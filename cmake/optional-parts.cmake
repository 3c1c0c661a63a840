# Whether the tests and the benchmarks are built. LENS_BUILD_TESTS and
# LENS_BUILD_BENCH are each ON (build them; a missing library is an error),
# OFF (the default), or AUTO (build them when their library is found). After
# lens_resolve_parts() both are plain ON or OFF for the rest of the build
# (tests/, bench/ and the tool folders test them), and one configure line
# says which parts are built and why.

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

# _lens_missing(MODE OPTION TEXT): under ON a missing library stops the
# configure; under AUTO the part is left out.
macro(_lens_missing mode option text)
  set(_lens_found OFF)
  set(_lens_why "${text}")
  if("${mode}" STREQUAL "ON")
    message(FATAL_ERROR "${option}=ON: ${text}, or configure with -D${option}=OFF")
  endif()
endmacro()

macro(_lens_have text)
  set(_lens_found ON)
  set(_lens_why "${text}")
endmacro()

# _lens_find_package(MODE OPTION PACKAGE NAME DEBIAN_PACKAGE)
macro(_lens_find_package mode option package name debian)
  find_package(${package} QUIET)
  if(${package}_FOUND)
    _lens_have("${name} found")
  else()
    _lens_missing(${mode} ${option} "${name} not found: apt-get install ${debian}")
  endif()
endmacro()

# Each finder sets _lens_found (ON or OFF) and _lens_why (the reason).
#
# GoogleTest. Debian packages it for Linux only (libgtest-dev): the cross
# build compiles it from its sources (package googletest), and
# find_package(GTest) then finds these targets.
macro(_lens_find_gtest mode)
  set(LENS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  if("${mode}" STREQUAL "OFF")
    _lens_missing(OFF LENS_BUILD_TESTS "LENS_BUILD_TESTS=OFF")
  elseif(MINGW AND NOT EXISTS ${LENS_GOOGLETEST_SOURCE}/CMakeLists.txt)
    _lens_missing(${mode} LENS_BUILD_TESTS "no GoogleTest sources at ${LENS_GOOGLETEST_SOURCE}: apt-get install googletest")
  elseif(MINGW)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(${LENS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    file(WRITE ${CMAKE_BINARY_DIR}/googletest-config/GTestConfig.cmake
         "# GTest::gtest and GTest::gtest_main come from the sources built above.\n")
    set(GTest_DIR ${CMAKE_BINARY_DIR}/googletest-config CACHE PATH "" FORCE)
    _lens_have("GoogleTest sources found")
  else()
    _lens_find_package(${mode} LENS_BUILD_TESTS GTest GoogleTest libgtest-dev)
  endif()
endmacro()

macro(_lens_find_benchmark mode)
  if("${mode}" STREQUAL "OFF")
    _lens_missing(OFF LENS_BUILD_BENCH "LENS_BUILD_BENCH=OFF")
  elseif(MINGW)
    _lens_missing(${mode} LENS_BUILD_BENCH "the Windows build has none")
  else()
    _lens_find_package(${mode} LENS_BUILD_BENCH benchmark "Google Benchmark" libbenchmark-dev)
  endif()
endmacro()

# _lens_settle(OPTION SAID): sets the plain variable OPTION to ON or OFF,
# which hides the cached ON, OFF or AUTO from here on, and SAID to the
# words for the configure line.
macro(_lens_settle option said)
  set(${option} ${_lens_found})
  if(_lens_found)
    set(${said} "built (${_lens_why})")
  else()
    set(${said} "not built (${_lens_why})")
  endif()
endmacro()

macro(lens_resolve_parts)
  _lens_mode(LENS_BUILD_TESTS _lens_tests_mode)
  _lens_find_gtest(${_lens_tests_mode})
  _lens_settle(LENS_BUILD_TESTS _lens_tests_said)
  _lens_mode(LENS_BUILD_BENCH _lens_bench_mode)
  _lens_find_benchmark(${_lens_bench_mode})
  _lens_settle(LENS_BUILD_BENCH _lens_bench_said)
  message(STATUS "lens-engine: tests ${_lens_tests_said}; benchmarks ${_lens_bench_said}")
endmacro()
