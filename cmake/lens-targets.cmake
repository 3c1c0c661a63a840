# How the project's libraries, executables and test programs are made, in
# one place.

include(${CMAKE_CURRENT_LIST_DIR}/layer-table.cmake)

# lens_check_layers(): the target lens_layers, which runs the layer check
# (cmake/check-layers.cmake) whenever a file of the core, docs/design.md or
# the table changes. Every core library waits for it, so that an include
# against the table fails the build.
function(lens_check_layers)
  set(globs)
  foreach(folder ${LENS_CORE_FOLDERS})
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check-layers.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/docs/design.md ${CMAKE_SOURCE_DIR}/cmake/layer-table.cmake
            ${CMAKE_SOURCE_DIR}/cmake/check-layers.cmake
    COMMENT "Checking the includes of the core against the layer table")
  add_custom_target(lens_layers DEPENDS ${stamp})
endfunction()

# lens_add_layer(SOURCE...): in a core folder's CMakeLists.txt, the folder's
# library lens_<folder>, linked to the libraries of the folders its layer
# may use and to nothing else.
function(lens_add_layer)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_library(lens_${folder} STATIC ${ARGN})
  target_include_directories(lens_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(used ${LENS_LAYER_USES_${folder}})
    target_link_libraries(lens_${folder} PUBLIC lens_${used})
  endforeach()
  add_dependencies(lens_${folder} lens_layers)
  if(LENS_GLIBC_MATH_COMPILED)
    # After every user of the math functions on the link line.
    target_link_libraries(lens_${folder} PUBLIC lens_glibc_math)
    target_compile_definitions(lens_${folder} PUBLIC LENS_GLIBC_MATH_COMPILED=1)
  endif()
endfunction()

# lens_add_tool(NAME SOURCE LIBRARY [SUMMARY TEXT]): an executable at the top
# of the build folder (beside lens-engine and lens-run), linked statically
# on Windows so that the .exe is a single file. Every tool has the shared
# command line support (apps/tool_command_line.h), is installed into bin/,
# and has a man page made from its --help (SUMMARY is the page's one line
# under NAME).
function(lens_add_tool name source library)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SUMMARY" "")
  add_executable(${name} ${CMAKE_SOURCE_DIR}/${source})
  target_link_libraries(${name} PRIVATE ${library} lens_tool_support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  if(MINGW)
    target_link_options(${name} PRIVATE -static)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT CMAKE_CROSSCOMPILING)
    if(NOT arg_SUMMARY)
      set(arg_SUMMARY "a tool of lens-engine")
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${name}> -DNAME=${name} "-DSUMMARY=${arg_SUMMARY}"
              -DOUTPUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/man-page.cmake
      DEPENDS ${name} ${CMAKE_SOURCE_DIR}/cmake/man-page.cmake
      COMMENT "Writing the man page of ${name} from its --help")
    add_custom_target(${name}_man ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
