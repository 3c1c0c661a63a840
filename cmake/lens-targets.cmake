# How the project's executables and test programs are made, in one place.

# lens_add_tool(NAME SOURCE LIBRARY): an executable at the top of the build
# folder (beside lens-engine and lens-run), linked statically on Windows so
# that the .exe is a single file.
function(lens_add_tool name source library)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/${source})
  target_link_libraries(${name} PRIVATE ${library})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  if(MINGW)
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()

# lens_add_test_program(NAME LIBRARIES lib... TOOLS tool... SOURCES file...):
# a GoogleTest program with the shared test support. It is told where the
# sources and the reference cases are, and where lens-engine, lens-run and
# each named tool are built (LENS_ENGINE_PATH, LENS_RUN_PATH,
# LENS_PLOT_PATH, ...); CTest runs each of its tests.
function(lens_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;TOOLS;SOURCES")
  set(test_dir ${CMAKE_SOURCE_DIR}/tests)
  add_executable(${name} ${arg_SOURCES} ${test_dir}/support/test_support.cpp ${test_dir}/support/lens_fixture.cpp
                         ${test_dir}/support/engine_process.cpp)
  target_include_directories(${name} PRIVATE ${test_dir})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} lens_core GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE LENS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             LENS_GOLDEN_DIR="${test_dir}/reference")
  foreach(tool lens-engine lens-run ${arg_TOOLS})
    string(TOUPPER "${tool}" macro)
    string(REPLACE "-" "_" macro "${macro}")
    target_compile_definitions(${name} PRIVATE ${macro}_PATH="$<TARGET_FILE:${tool}>")
    add_dependencies(${name} ${tool})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
