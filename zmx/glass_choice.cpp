/*
 * Reads the user's --glass values into a map and answers for the medium they describe.
 * add_glass_mapping tells a fixed index from a table glass and stores a Medium only once it is
 * complete; index and label then choose their answer by its kind.
 */
#include "zmx/glass_choice.h"

#include <cctype>
#include <cmath>

#include "glass/catalogue_search.h"
#include "glass/dispersion.h"
#include "paraxial/number_text.h"
#include "zmx/lens_file.h"

namespace zmx {

namespace {

std::string upper(std::string text) {
  // toupper is undefined for a negative char, hence the cast for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The table glass is dereferenced without a check, so TableGlass needs a non-null pointer;
// add_glass_mapping sets that kind only after its lookup succeeded.
double Medium::index(double lambda_um) const {
  if (kind == TableGlass) return glass::refractive_index(*glass, lambda_um);
  if (kind == FixedIndex) return fixed_index;
  return 1;
}

std::string Medium::label() const {
  if (kind == TableGlass) return std::string(glass->catalogue) + ":" + glass->name;
  if (kind == FixedIndex) return paraxial::shortest_text(fixed_index) + " (" + file_name + ", fixed)";
  if (kind == Mirror) return "MIRROR";
  return "";
}

std::string missing_glass_message(const std::string& name, const std::vector<std::string>& catalogue_order) {
  std::string message = name + " is not in the table; nearest:";
  const char* separator = " ";
  for (const glass::Glass* g : glass::nearest_glasses(name, catalogue_order, 5)) {
    message += separator + glass::describe(*g);
    separator = ", ";
  }
  return message;
}

bool add_glass_mapping(const std::string& text, GlassMappings& mappings, std::string& problem) {
  const std::size_t equals = text.find('=');
  // Both sides must be non-empty, so "=1.5" and "BK7=" are refused; the length limit is 2 * 40 + 2
  // = 82 bytes.
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size() || text.size() > 2 * kMaxNameLength + 2) {
    problem = "--glass takes NAME=CATALOGUE:GLASS or NAME=INDEX";
    return false;
  }
  const std::string name = upper(text.substr(0, equals));
  const std::string target = text.substr(equals + 1);
  Medium medium;
  medium.file_name = name;
  double index = 0;
  // The number is tried first: "1.5168" becomes a fixed index, while "SCHOTT:N-BK7" fails at its
  // first letter and goes on to the table.
  if (parse_number(target, index)) {
    if (!(index > 0 && index <= 10)) {
      problem = "--glass " + text + ": a fixed index must lie in (0, 10]";
      return false;
    }
    medium.kind = Medium::FixedIndex;
    medium.fixed_index = index;
  } else {
    const std::size_t colon = target.find(':');
    if (colon == std::string::npos) {
      problem = "--glass " + text + ": the glass is written CATALOGUE:GLASS (SCHOTT:N-BK7) or as an index";
      return false;
    }
    const std::string catalogue = target.substr(0, colon);
    const std::string glass_name = target.substr(colon + 1);
    medium.glass = glass::find_glass(catalogue, glass_name);
    if (medium.glass == nullptr) {
      problem = "--glass " + text + ": " + upper(catalogue) + " " + missing_glass_message(glass_name, {catalogue});
      return false;
    }
    medium.kind = Medium::TableGlass;
  }
  // A repeated NAME replaces its earlier mapping, so the last one wins.
  mappings[name] = medium;
  return true;
}

}  // namespace zmx
