/*
 * Looks glasses up by name, ignoring the case of the caller's text, and uses a lens file's order
 * of catalogues to settle names that several catalogues share. Exact lookups gather every row of
 * that name and then narrow by catalogue, while the nearest search ranks the whole table by
 * likeness. Results point into the table and are not copies.
 */
#include "glass/catalogue_search.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace glass {

namespace {

std::string upper(const std::string& text) {
  std::string result = text;
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Position of the table catalogue in the file's order; past the end if absent.
std::size_t order_rank(const Glass& glass, const std::vector<std::string>& catalogue_order) {
  // With three catalogues listed, a glass of the second ranks 1 and one of an unlisted catalogue
  // ranks 3.
  for (std::size_t i = 0; i < catalogue_order.size(); ++i) {
    if (catalogue_matches(catalogue_order[i], glass.catalogue)) return i;
  }
  return catalogue_order.size();
}

// Levenshtein distance; names are short (the caller bounds them).
std::size_t edit_distance(const std::string& a, const std::string& b) {
  // One row of the distance table is enough: before pass i, row[j] is the distance from the first
  // i - 1 characters of a to the first j of b. For "BK" and "BAK" it goes 0 1 2 3, then 1 0 1 2,
  // then 2 1 1 1, giving 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs it as its diagonal.
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<const Glass*> glasses_named(const std::string& name) {
  const std::string wanted = upper(name);
  std::vector<const Glass*> found;
  for (int i = 0; i < glass_count(); ++i) {
    if (upper(glass_table()[i].name) == wanted) found.push_back(&glass_table()[i]);
  }
  return found;
}

const Glass* find_glass(const std::string& catalogue, const std::string& name) {
  // Only the caller's text is capitalised; a table catalogue must already be in capitals to match.
  const std::string wanted = upper(catalogue);
  for (const Glass* candidate : glasses_named(name)) {
    if (candidate->catalogue == wanted) return candidate;
  }
  return nullptr;
}

bool catalogue_matches(const std::string& file_catalogue, const std::string& table_catalogue) {
  const std::string file = upper(file_catalogue);
  if (file == table_catalogue) return true;
  // A longer name matches only if an underscore follows the table's name: "AB_2" matches "AB",
  // "ABC" does not.
  return file.size() > table_catalogue.size() && file.compare(0, table_catalogue.size(), table_catalogue) == 0 &&
         file[table_catalogue.size()] == '_';
}

const Glass* choose_glass(const std::string& name, const std::vector<std::string>& catalogue_order,
                          std::vector<const Glass*>& candidates) {
  candidates = glasses_named(name);
  // A sole candidate is taken even if the file does not list its catalogue. Otherwise null with
  // candidates filled means that none is in a listed catalogue, and null with none means an
  // unknown name.
  if (candidates.size() == 1) return candidates[0];
  const Glass* best = nullptr;
  // Starts at the rank of an unlisted catalogue, so the strict comparison below rejects those and
  // keeps the earlier table row on a tie.
  std::size_t best_rank = catalogue_order.size();
  for (const Glass* candidate : candidates) {
    const std::size_t rank = order_rank(*candidate, catalogue_order);
    if (rank < best_rank) {
      best = candidate;
      best_rank = rank;
    }
  }
  return best;
}

std::vector<const Glass*> nearest_glasses(const std::string& name, const std::vector<std::string>& catalogue_order,
                                          int count) {
  const std::string wanted = upper(name);
  using Key = std::tuple<int, std::size_t, std::size_t, int>;  // contains?, distance, catalogue rank, table index
  std::vector<Key> keys;
  for (int i = 0; i < glass_count(); ++i) {
    const Glass& candidate = glass_table()[i];
    const std::string candidate_name = upper(candidate.name);
    const bool contains = !wanted.empty() && candidate_name.find(wanted) != std::string::npos;
    // For a name that contains the wanted text, the distance is the number of extra characters:
    // "K7" in "N-BK7" gives 3.
    const std::size_t distance = contains ? candidate_name.size() - wanted.size()
                                          : edit_distance(wanted, candidate_name);
    // Tuples compare from left to right, so names containing the text come first; the table index
    // makes each key distinct and the order repeatable.
    keys.emplace_back(contains ? 0 : 1, distance, order_rank(candidate, catalogue_order), i);
  }
  // A negative count gives an empty result, and one beyond the table gives the whole table.
  const std::size_t kept = std::min(keys.size(), static_cast<std::size_t>(std::max(count, 0)));
  std::partial_sort(keys.begin(), keys.begin() + static_cast<long>(kept), keys.end());
  std::vector<const Glass*> nearest;
  for (std::size_t i = 0; i < kept; ++i) nearest.push_back(&glass_table()[std::get<3>(keys[i])]);
  return nearest;
}

std::string describe(const Glass& glass) { return std::string(glass.name) + " (" + glass.catalogue + ")"; }

}  // namespace glass
