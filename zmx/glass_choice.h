// The medium after a surface of a lens file: air, a table glass, a fixed
// index the user gave, or a mirror.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "glass/glass_table.h"

namespace zmx {

struct Medium {
  enum Kind { Air, TableGlass, FixedIndex, Mirror } kind = Air;
  const glass::Glass* glass = nullptr;
  double fixed_index = 1;
  std::string file_name;  // the name the file gave, for messages

  // The index at lambda_um; 1 for air. Not meaningful for a mirror.
  double index(double lambda_um) const;
  // The text kept in the prescription's glass column: "SCHOTT:N-BK7",
  // "1.5168 (BK7, fixed)", "MIRROR", or empty for air.
  std::string label() const;
};

// --glass NAME=CATALOGUE:GLASS or NAME=INDEX. Names upper-cased.
using GlassMappings = std::map<std::string, Medium>;

// Reads one --glass value into `mappings`; false with `problem` set when it
// is malformed or names a glass that the table does not hold.
bool add_glass_mapping(const std::string& text, GlassMappings& mappings, std::string& problem);

// "BK7 is not in the table; nearest: N-BK7 (SCHOTT), ..."
std::string missing_glass_message(const std::string& name, const std::vector<std::string>& catalogue_order);

}  // namespace zmx
