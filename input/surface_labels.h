// What a surface's label makes of it, by the label's first byte:
//   "V"  variable: the optimiser sets the surface's value
//   "P"  pick-up: takes the value of surface LINK
//   "M"  negated pick-up: takes minus the value of surface LINK
//   any other first byte, or an empty label: fixed.
// A pick-up whose LINK names no surface of the system (outside 0..NUMB-1) is
// fixed. The optimisation jobs and the pictures read the labels by these
// rules alone.
#pragma once

namespace input {

enum class TagRole { Fixed, Variable, PickUp, NegatedPickUp };

// The role of surface j (TAG[j], LINK[j] of the model) under the rules above.
TagRole tag_role(int j);

// Whether LINK[j] names a surface of the system.
bool link_names_a_surface(int j);

}  // namespace input
