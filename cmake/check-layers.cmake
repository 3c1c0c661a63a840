# The layer check: fails when a file of a core folder includes a folder
# that its layer may not use (cmake/layer-table.cmake), or when the table
# of docs/design.md says otherwise than cmake/layer-table.cmake.
#
#   cmake -DSOURCE_DIR=<clone> [-DSTAMP=<file>] -P cmake/check-layers.cmake
#
# Run by the build before any core library is compiled, and by CTest as the
# test "layers". STAMP, when given, is touched after a clean check.
include(${CMAKE_CURRENT_LIST_DIR}/layer-table.cmake)

set(_faults "")
set(_known ${LENS_CORE_FOLDERS} ${LENS_TOOL_FOLDERS})
foreach(folder ${LENS_CORE_FOLDERS})
  file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.c)
  list(SORT _files)
  set(_allowed ${folder} ${LENS_LAYER_USES_${folder}})
  set(_may "${LENS_LAYER_USES_${folder}}")
  if(NOT _may)
    set(_may "nothing")
  endif()
  foreach(file ${_files})
    file(STRINGS ${SOURCE_DIR}/${file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line ${_includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" used "${line}")
      list(FIND _known ${used} _is_project_folder)
      list(FIND _allowed ${used} _is_allowed)
      if(_is_project_folder GREATER -1 AND _is_allowed EQUAL -1)
        string(APPEND _faults "  ${file} includes ${used}/, which ${folder}/ may not use "
                              "(${folder}/ may use: ${_may})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# The table of docs/design.md: a row "| layer | `folder/` ... | `a/`, `b/` |"
# or "... | nothing |" for each core folder.
file(STRINGS ${SOURCE_DIR}/docs/design.md _rows REGEX "^\\|[^|]*\\| *`[a-z_]+/`[^|]*\\|[^|]*\\| *$")
foreach(folder ${LENS_CORE_FOLDERS})
  set(_said "")
  set(_found FALSE)
  foreach(row ${_rows})
    if(row MATCHES "^\\|[^|]*\\| *`${folder}/`[^|]*\\|([^|]*)\\| *$")
      set(_found TRUE)
      string(REGEX MATCHALL "`[a-z_]+/`" _uses "${CMAKE_MATCH_1}")
      foreach(use ${_uses})
        string(REGEX REPLACE "`([a-z_]+)/`" "\\1" use "${use}")
        list(APPEND _said ${use})
      endforeach()
    endif()
  endforeach()
  set(_table ${LENS_LAYER_USES_${folder}})
  list(SORT _said)
  list(SORT _table)
  if(NOT _found)
    string(APPEND _faults "  docs/design.md has no row for ${folder}/ in its layer table\n")
  elseif(NOT "${_said}" STREQUAL "${_table}")
    string(APPEND _faults "  docs/design.md says ${folder}/ may use (${_said}), "
                          "cmake/layer-table.cmake says (${_table})\n")
  endif()
endforeach()

if(_faults)
  message(FATAL_ERROR "The layers of docs/design.md are broken:\n${_faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
