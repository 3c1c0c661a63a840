# Turns data/glass/glasses.tsv into a C++ source, so that the tools carry the
# glass table and need no data file at run time. Numbers are copied as text:
# the compiler reads each literal to the nearest double, as strtod would.
# Run as: cmake -DTABLE=glasses.tsv -DOUTPUT=glass_table_data.cpp -P this file
file(STRINGS "${TABLE}" lines ENCODING UTF-8)
list(LENGTH lines line_count)
set(coefficients "")
set(entries "")
set(index 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^catalogue\t")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields field_count)
  if(NOT field_count EQUAL 8)
    message(FATAL_ERROR "${TABLE}: a line without 8 tab-separated columns: ${line}")
  endif()
  list(GET fields 0 catalogue)
  list(GET fields 1 name)
  list(GET fields 2 formula)
  list(GET fields 3 lambda_min)
  list(GET fields 4 lambda_max)
  list(GET fields 5 coefficient_text)
  list(GET fields 6 nd)
  list(GET fields 7 vd)
  if(NOT catalogue MATCHES "^[A-Z0-9_]+$" OR NOT name MATCHES "^[A-Za-z0-9+._() -]+$")
    message(FATAL_ERROR "${TABLE}: a catalogue or glass name with unexpected characters: ${line}")
  endif()
  string(STRIP "${coefficient_text}" coefficient_text)
  string(REGEX REPLACE " +" ";" coefficient_list "${coefficient_text}")
  list(LENGTH coefficient_list coefficient_count)
  string(REPLACE ";" ", " coefficient_values "${coefficient_list}")
  string(APPEND coefficients "const double c${index}[] = {${coefficient_values}};\n")
  string(APPEND entries "    {\"${catalogue}\", \"${name}\", ${formula}, ${lambda_min}, ${lambda_max}, c${index}, ${coefficient_count}, ${nd}, ${vd}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from data/glass/glasses.tsv at build time; do not edit.\n"
  "#include \"glass/glass_table.h\"\n\n"
  "namespace glass {\nnamespace {\n\n${coefficients}\n"
  "const Glass kGlasses[] = {\n${entries}};\n\n}  // namespace\n\n"
  "const Glass* glass_table() { return kGlasses; }\n"
  "int glass_count() { return ${index}; }\n\n}  // namespace glass\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
