#include "control/job_dispatch.h"

#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "optimise/optimisation_jobs.h"
#include "optimise/spacing_search_jobs.h"
#include "reports/aberration_job.h"
#include "reports/ray_trace_job.h"

namespace control {

JobOperation job_for(int job) {
  switch (job) {
    case 1: return reports::run_ray_trace_job;
    case 2: return optimise::run_curvature_job;
    case 3: return optimise::run_spacing_job;
    case 4: return reports::run_aberration_job;
    case 5: return optimise::run_one_spacing_search_job;
    case 6: return optimise::run_two_spacing_search_job;
    default: return nullptr;
  }
}

bool run_requested_job() {
  input::load_prescription();
  const JobOperation job = job_for(optics::model.JOB);
  if (job == nullptr) return false;
  job();
  return true;
}

}  // namespace control
