// Seeded generator of hostile sheets: random numbers in every cell that the
// loaders read, text and empty cells where numbers belong, counts that are
// negative, oversized or wrap around, links and searched spacings pointing
// anywhere, rays that miss or reflect totally, mirrors, ideal lenses and
// tilted planes, labels of random bytes and Shift_JIS, "nan", "inf" and
// "1e999", line ends of every kind, over-long fields and lines, and now and
// then a missing input file or a folder where a file should be.
//
// The same seed gives the same folder on every machine: the generator draws
// only raw 64-bit numbers from std::mt19937_64, whose sequence the standard
// fixes, and never uses the library's distributions.
#pragma once

#include <cstdint>
#include <string>

#include "robustness/report_checker.h"

namespace robustness {

enum class Entry { File, Missing, Directory };

struct GeneratedFolder {
  std::uint64_t seed = 0;
  std::string prescription;  // bytes of "IN_FM.txt"
  Entry prescription_entry = Entry::File;
  std::string settings;  // bytes of "IN_FM2.txt"
  Entry settings_entry = Entry::File;
  bool report_is_directory = false;  // "OUT_M.xls" is a folder

  FolderState state() const;
};

// Rough upper bound of the work one generated run may take, in surface
// crossings of a ray; sheets above it are drawn again.
constexpr double kWorkBudget = 3.0e6;

GeneratedFolder generate_folder(std::uint64_t seed);

// One line saying what the folder asks for, for failure messages.
std::string describe(const GeneratedFolder& folder);

}  // namespace robustness
