// Finding a glass of the table by name, as a lens file names it.
#pragma once

#include <string>
#include <vector>

#include "glass/glass_table.h"

namespace glass {

// Every table glass of that exact name (names are compared upper-cased).
std::vector<const Glass*> glasses_named(const std::string& name);

// The glass of that name and catalogue, or null.
const Glass* find_glass(const std::string& catalogue, const std::string& name);

// Whether a lens file's catalogue name ("SCHOTT", "SUMITA_AUG2011") names
// the table's catalogue: equal, or equal up to a "_" suffix.
bool catalogue_matches(const std::string& file_catalogue, const std::string& table_catalogue);

// Resolves a glass name with the file's catalogue order: a name that one
// catalogue holds is taken whatever the order says; a name that several
// hold goes to the first of them in the order. Null when the name is not in
// the table, or when several catalogues hold it and the order names none of
// them (`candidates` then lists them).
const Glass* choose_glass(const std::string& name, const std::vector<std::string>& catalogue_order,
                          std::vector<const Glass*>& candidates);

// Up to `count` table glasses whose names come closest to `name`: names
// that contain it first (shortest first), then by edit distance; ties go to
// the file's catalogue order, then to the table's order.
std::vector<const Glass*> nearest_glasses(const std::string& name, const std::vector<std::string>& catalogue_order,
                                          int count);

// "N-BK7 (SCHOTT)"
std::string describe(const Glass& glass);

}  // namespace glass
