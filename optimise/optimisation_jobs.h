// Jobs 2 and 3: NITER Gauss-Newton iterations on the curvatures (job 2) or
// the spacings (job 3) of the variable surfaces, one report row each with
// the merit, the residual statistics and the variables at the point where
// the step was evaluated.
#pragma once

#include "reports/report_file.h"

namespace optimise {

void run_curvature_job();
void run_spacing_job();

// "1/R(0)\t1/R(1)\t..." or "D(0)\t...": one label per counted variable.
void write_variable_labels(reports::Report& report, const char* prefix);

// The five statistics of the last step, "%E\t" each.
void write_step_statistics(reports::Report& report);

}  // namespace optimise
