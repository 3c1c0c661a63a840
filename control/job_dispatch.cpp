/*
 * Maps a job number to its function through one table, used both for plain lookups and for running
 * a command. A run fills the shared model from the sheets first, and the job then works from that
 * model.
 */
#include "control/job_dispatch.h"

#include "input/prescription_loader.h"
#include "input/settings_loader.h"
#include "optics/optical_model.h"
#include "optimise/optimisation_jobs.h"
#include "optimise/spacing_search_jobs.h"
#include "reports/aberration_job.h"
#include "reports/ray_trace_job.h"
#include "reports/report_size_estimate.h"

namespace control {

namespace {

struct JobEntry {
  int job;
  JobOperation run;
  bool reads_settings;  // the optimisers need the ray set of "IN_FM2.txt"
};

// Searched by the job field and not by position, so the rows may stand in any order; a number
// listed twice would run its first row.
constexpr JobEntry kJobs[] = {
    {1, reports::run_ray_trace_job, false},
    {2, optimise::run_curvature_job, true},
    {3, optimise::run_spacing_job, true},
    {4, reports::run_aberration_job, false},
    {5, optimise::run_one_spacing_search_job, true},
    {6, optimise::run_two_spacing_search_job, true},
};

const JobEntry* find_job(int job) {
  for (const JobEntry& entry : kJobs) {
    if (entry.job == job) return &entry;
  }
  return nullptr;
}

}  // namespace

JobOperation job_for(int job) {
  const JobEntry* entry = find_job(job);
  return entry != nullptr ? entry->run : nullptr;
}

// The only place that reads the sheets: a job finds its input in the model.
bool run_requested_job() {
  input::load_prescription();
  // Must follow the load, which supplies JOB; before it, the model could still hold the number of
  // an earlier command.
  const JobEntry* entry = find_job(optics::model.JOB);
  if (entry == nullptr) return false;
  if (entry->reads_settings) input::load_settings();
  reports::warn_if_report_is_large(entry->job);
  entry->run();
  return true;
}

}  // namespace control
