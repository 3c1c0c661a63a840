# A tool's man page, written from its own --help and --version, so that the
# two never say different things:
#
#   cmake -DTOOL=<executable> -DNAME=<tool> -DSUMMARY=<one line> -DOUTPUT=<NAME.1> -P cmake/man-page.cmake
#
# The usage lines of --help become SYNOPSIS, the rest DESCRIPTION, kept as
# the tool lays it out (no filling); the version line names the source.
execute_process(COMMAND "${TOOL}" --help OUTPUT_VARIABLE _help RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "${NAME} --help failed (${_status})")
endif()
execute_process(COMMAND "${TOOL}" --version OUTPUT_VARIABLE _version OUTPUT_STRIP_TRAILING_WHITESPACE)

# roff: a backslash is "\e", a line that starts with "." or "'" is guarded
# by "\&", a minus sign is "\-".
string(REPLACE "\\" "\\e" _help "${_help}")
string(REPLACE "-" "\\-" _help "${_help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" _help "${_help}")
string(REPLACE "-" "\\-" _summary "${SUMMARY}")

# The usage block: the lines up to the first empty line.
string(FIND "${_help}" "\n\n" _end)
if(_end EQUAL -1)
  set(_usage "${_help}")
  set(_description "")
else()
  string(SUBSTRING "${_help}" 0 ${_end} _usage)
  math(EXPR _start "${_end} + 2")
  string(SUBSTRING "${_help}" ${_start} -1 _description)
endif()
string(REGEX REPLACE "(^|\n)usage: " "\\1" _usage "${_usage}")
string(REGEX REPLACE "(^|\n)       " "\\1" _usage "${_usage}")
string(TOUPPER "${NAME}" _title)
string(REPLACE "-" "\\-" _name "${NAME}")

file(WRITE "${OUTPUT}"
     ".TH ${_title} 1 \"\" \"${_version}\" \"lens-engine manual\"\n"
     ".SH NAME\n${_name} \\- ${_summary}\n"
     ".SH SYNOPSIS\n.nf\n${_usage}\n.fi\n"
     ".SH DESCRIPTION\n.nf\n${_description}.fi\n")
