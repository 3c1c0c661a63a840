/*
 * Copies design values from the optimiser's working vector into the model array, switching on the
 * role each surface's label gives it. A pick-up is computed from WORK, not from M, so its source
 * may come before or after it. A step resolves the base point, displaces one variable at a time
 * from it, and finally adds the solution to WORK; M keeps the old values until the next resolve.
 */
#include "optimise/design_variables.h"

#include "input/surface_labels.h"
#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "platform/diagnostics.h"

namespace optimise {

using optics::model;

using input::link_names_a_surface;
using input::tag_role;
using input::TagRole;

int last_optimised_surface() {
  // NUMB 0 or 1 gives -1, so the loops here do not run; NUMB 5 gives 3.
  const int last = model.NUMB < 2 ? -1 : model.NUMB - 2;
  return last < optics::kSurfaceCapacity - 1 ? last : optics::kSurfaceCapacity - 1;
}

void resolve_variables(double* M, const double* WORK) {
  for (int j = 0; j <= last_optimised_surface(); ++j) {
    switch (tag_role(j)) {
      case TagRole::Variable: M[j] = WORK[j]; break;
      case TagRole::PickUp: M[j] = WORK[model.LINK[j]]; break;
      case TagRole::NegatedPickUp: M[j] = -WORK[model.LINK[j]]; break;
      case TagRole::Fixed: break;
    }
  }
}

void perturb_variable(double* M, const double* WORK, int t, double h) {
  for (int j = 0; j <= last_optimised_surface(); ++j) {
    switch (tag_role(j)) {
      case TagRole::Variable:
        // t counts variables from 0. With h = 0 this puts the base value back, which is how a step
        // undoes a displacement.
        if (model.VARIDX[j] == t) M[j] = WORK[j] + h;
        break;
      case TagRole::PickUp:
        if (model.VARIDX[model.LINK[j]] == t) M[j] = WORK[model.LINK[j]] + h;
        break;
      case TagRole::NegatedPickUp:
        if (model.VARIDX[model.LINK[j]] == t) M[j] = -(WORK[model.LINK[j]] + h);
        break;
      case TagRole::Fixed: break;
    }
  }
}

void apply_step(double* WORK) {
  // SOL counts from 1, so variable t finds its change in SOL[t + 1]; VARIDX must therefore number
  // the variables in surface order.
  int k = 1;
  for (int j = 0; j <= last_optimised_surface(); ++j) {
    if (tag_role(j) == TagRole::Variable) {
      WORK[j] = WORK[j] + numerics::linear_system.SOL[k];
      ++k;
    }
  }
}

void report_links_outside_system() {
  for (int j = 0; j <= last_optimised_surface(); ++j) {
    const char tag = model.TAG[j][0];
    if ((tag == 'P' || tag == 'M') && !link_names_a_surface(j)) {
      platform::report_problem(
          "surface %d is a pick-up of surface %d, which is not in the system of %d surfaces; "
          "it is kept fixed",
          j, model.LINK[j], model.NUMB);
    }
  }
}

}  // namespace optimise
