// Numbers as the shortest text that reads back as the same double, for the
// sheets and tables the tools write; not-a-number and infinities as the
// reports write them ("nan", "inf", "-inf"), never "-nan".
#pragma once

#include <string>

namespace paraxial {

std::string shortest_text(double value);

}  // namespace paraxial
