# Writes the header of the project's version, run by the build each time
# (so that the git description follows the clone's commits) and rewriting
# the header only when its text changes:
#
#   cmake -DSOURCE_DIR=<clone> -DVERSION=<x.y.z> -DGIT=<git or empty> -DOUTPUT=<header> -P cmake/version.cmake
#
# LENS_GIT_DESCRIPTION is `git describe --always --dirty` when the sources
# are a git clone, else empty (a source archive, an installed package).
set(_description "")
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --tags --always --dirty
                  OUTPUT_VARIABLE _description RESULT_VARIABLE _status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _status EQUAL 0)
    set(_description "")
  endif()
endif()
set(_text "// Written by cmake/version.cmake at build time.\n#pragma once\n"
          "#define LENS_VERSION \"${VERSION}\"\n#define LENS_GIT_DESCRIPTION \"${_description}\"\n")
string(CONCAT _text ${_text})
set(_old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUTPUT}" "${_text}")
endif()
