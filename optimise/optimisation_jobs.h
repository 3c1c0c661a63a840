// Jobs 2 and 3: NITER Gauss-Newton iterations on the curvatures (job 2) or
// the spacings (job 3) of the variable surfaces, one report row each with
// the merit, the residual statistics and the variables at the point where
// the step was evaluated. The dispatcher has loaded both sheets before.
#pragma once

namespace optimise {

void run_curvature_job();
void run_spacing_job();

}  // namespace optimise
