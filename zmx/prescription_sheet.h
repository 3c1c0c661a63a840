// The prescription "IN_FM.txt" as the front end writes it: tab-separated
// cells, CR LF line ends, numbers as the shortest text that reads back as
// the same double, every line as wide as the widest.
#pragma once

#include <string>

#include "zmx/conversion.h"

namespace zmx {

// The sheet's bytes (job 1). Labels stand in cells the engine never reads;
// the glass after each surface goes to the glass column of its row.
std::string prescription_sheet(const Prescription& prescription, const std::string& source_name);

// Writes `bytes` to `path` (at most 200 bytes) through a temporary file
// beside it, renamed over it, so that no half-written file is ever seen
// (platform/replacing_file.h). False with `problem` (naming the system's
// reason) when it cannot.
bool write_file_atomically(const std::string& path, const std::string& bytes, std::string& problem);

}  // namespace zmx
