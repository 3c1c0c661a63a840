// How long a job runs on after a stop is asked for, on the cases that once
// took seconds: the spot count of NSCAN 2^31 - 1, a 2 GB sheet with few line
// ends, and Gauss-Newton steps on the largest sheet (one thread and every
// core). The stop is asked for 300 ms into the job; the figure is the time
// from then to the job's return. Prints a table; asserts nothing.
//
//   bench_stop_latency_benchmark [SCRATCH_FOLDER]
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/big_cases.h"
#include "control/job_dispatch.h"
#include "optimise/step_acceleration.h"
#include "platform/job_interruption.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point stop_at;
std::atomic<bool> asked{false};

bool stop_after_delay() {
  if (Clock::now() < stop_at) return false;
  asked.store(true);
  return true;
}

// Runs the job in the working folder, asks for a stop after `delay_ms`, and
// returns the milliseconds from the request to the job's return (negative
// when the job ended before the request).
double stop_latency(int delay_ms) {
  platform::clear_job_stop();
  asked.store(false);
  const Clock::time_point start = Clock::now();
  stop_at = start + std::chrono::milliseconds(delay_ms);
  platform::install_stop_check(stop_after_delay);
  control::run_requested_job();
  const Clock::time_point end = Clock::now();
  platform::install_stop_check(nullptr);
  if (!asked.load()) return -std::chrono::duration<double, std::milli>(end - start).count();
  return std::chrono::duration<double, std::milli>(end - stop_at).count();
}

void report(const char* name, double milliseconds) {
  if (milliseconds < 0) {
    std::printf("%-52s ended before the stop (%.1f ms)\n", name, -milliseconds);
  } else {
    std::printf("%-52s %8.2f ms\n", name, milliseconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path root = argc > 1 ? std::filesystem::path(argv[1])
                                              : std::filesystem::temp_directory_path() / "lens-stop-latency";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  std::filesystem::current_path(root);
  constexpr int kDelay = 300;

  // Job 1 with NSCAN 2^31 - 1: the spot count alone walks 2^31 columns.
  {
    bench::SheetText lens;
    lens.set(0, 0, "1");
    lens.set(2, 2, "1");
    lens.set(2, 3, "2147483647");
    lens.set(2, 4, 1.0);
    lens.set(1, 12, "2");
    lens.set(1, 13, "1");
    lens.set(8, 15, 587.6);
    lens.set(8, 16, 1.0);
    lens.set(0, 17, "1");
    lens.set(2, 17, 10.0);
    lens.set(8, 17, 1.0);
    lens.set(0, 18, "1");
    lens.set(8, 18, 1.0);
    lens.save("IN_FM.txt");
    optimise::use_every_speed_up(1);
    report("job 1, NSCAN 2^31 - 1 (spot count)", stop_latency(kDelay));
  }

  // A 2 GB prescription whose last line has no line end: NUL bytes to 2 GB
  // (a sparse file, so that the disk is not filled).
  {
    bench::SheetText lens;
    lens.set(0, 0, "1");
    lens.set(1, 12, "2");
    lens.save("IN_FM.txt");
    if (truncate("IN_FM.txt", 2LL << 30) == 0) {
      report("2 GB sheet with few line ends (reading)", stop_latency(kDelay));
    } else {
      std::printf("2 GB sheet: cannot make it here\n");
    }
    std::filesystem::remove("IN_FM.txt");
  }

  // Gauss-Newton steps on the largest sheet: 100 surfaces, 20 wavelengths,
  // 101 rays, 98 variables.
  const bench::BigCase largest{"largest", 2, 100, 20, 101, 98, 0, 1000, 0, 0};
  bench::write_big_case(largest, root.string());
  optimise::use_reference_path();
  report("job 2, largest sheet, one thread (plain step)", stop_latency(kDelay));
  const unsigned cores = std::thread::hardware_concurrency();
  optimise::use_every_speed_up(static_cast<int>(cores > 0 ? cores : 1));
  report(("job 2, largest sheet, " + std::to_string(cores) + " threads").c_str(), stop_latency(kDelay));
  optimise::use_every_speed_up(4);
  report("job 2, largest sheet, 4 threads", stop_latency(kDelay));

  std::filesystem::current_path(root.parent_path());
  std::filesystem::remove_all(root);
  return 0;
}
