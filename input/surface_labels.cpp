/*
 * Derives a surface's role from the global model on each call, keeping no copy; j must be a valid
 * index, since neither function checks it.
 */
#include "input/surface_labels.h"

#include "optics/optical_model.h"

namespace input {

using optics::model;

bool link_names_a_surface(int j) { return model.LINK[j] >= 0 && model.LINK[j] < model.NUMB; }

TagRole tag_role(int j) {
  switch (model.TAG[j][0]) {
    case 'V': return TagRole::Variable;
    case 'P': return link_names_a_surface(j) ? TagRole::PickUp : TagRole::Fixed;
    case 'M': return link_names_a_surface(j) ? TagRole::NegatedPickUp : TagRole::Fixed;
    default: return TagRole::Fixed;
  }
}

}  // namespace input
