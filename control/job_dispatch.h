// The jobs that a prescription can name, and the path of one command "1".
#pragma once

namespace control {

using JobOperation = void (*)();

// The operation for JOB 1..6; null for any other value.
JobOperation job_for(int job);

// Loads the prescription, then for an optimisation job the settings, and
// runs the job the prescription names: all that command "1" does before it
// answers. The jobs themselves load nothing. False when JOB names no job
// (nothing ran).
bool run_requested_job();

}  // namespace control
