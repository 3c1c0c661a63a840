#include "control/job_dispatch.h"

#include "input/optimised_prescription.h"
#include "input/prescription_loader.h"
#include "input/settings_loader.h"
#include "optics/optical_model.h"
#include "optimise/optimisation_jobs.h"
#include "optimise/spacing_search_jobs.h"
#include "reports/aberration_job.h"
#include "reports/ray_trace_job.h"
#include "reports/report_file.h"
#include "reports/report_size_estimate.h"

namespace control {

namespace {

struct JobEntry {
  int job;
  JobOperation run;
  bool reads_settings;  // the optimisers need the ray set of "IN_FM2.txt"
  bool changes_lens;    // the optimisers leave a new lens: "OUT_FM.txt"
};

constexpr JobEntry kJobs[] = {
    {1, reports::run_ray_trace_job, false, false},
    {2, optimise::run_curvature_job, true, true},
    {3, optimise::run_spacing_job, true, true},
    {4, reports::run_aberration_job, false, false},
    {5, optimise::run_one_spacing_search_job, true, true},
    {6, optimise::run_two_spacing_search_job, true, true},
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
  const JobEntry* entry = find_job(optics::model.JOB);
  if (entry == nullptr) return false;
  if (entry->reads_settings) input::load_settings();
  reports::warn_if_report_is_large(entry->job);
  const input::StartingLens start = input::starting_lens();
  const long long reports_before = reports::reports_written();
  entry->run();
  // The lens is taken back only with the report that shows it: a stopped
  // job or a report that could not be written leaves an earlier one alone.
  if (entry->changes_lens && reports::reports_written() > reports_before) input::write_optimised_prescription(start);
  return true;
}

}  // namespace control
