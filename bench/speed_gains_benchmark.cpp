// Each speed-up of the engine as a ratio, measured side by side in one run,
// every report compared byte for byte with the reference path's:
//
//   1. whole jobs on the big cases (big_cases.h): --plain, every speed-up on
//      one thread, every speed-up on every core, and what each core beyond
//      the first adds (in cores);
//   2. lanes against one lane, on one thread;
//   3. the pool's threshold: small and mid-size steps with the measured
//      wake-up cost against the former fixed 20,000 ray-surfaces a worker,
//      and against a worker for every task;
//   4. the skipped derivatives of the spacing searches, on one thread;
//   5. the report's number conversions against snprintf;
//   6. the handshake's change notification against the poll: a slot only,
//      not measured by this program;
//   7. lens-info on many fields: bench_field_curves_benchmark;
//   8. the figures the speed work aims at, against the engine before: the
//      trace alone (one thread, every core), the million-ray job 1 on the
//      Cooke triplet, --plain over --threads 1 on the big job-2 case.
//
// Usage: bench_speed_gains_benchmark [--quick] [--write-cases DIR]
// [--numbers MILLIONS] [--fixed MILLIONS] [--scaling] [--trace] [--targets]. --write-cases only writes the big cases
// into DIR/<name>/ (for lens-run and the thread sanitizer) and exits;
// --numbers only checks and times the number conversions over that many
// million seeded values (default 1); --fixed only checks "%10.6f" over that
// many million values of its exact formatter's edges and times it; --scaling only runs the big cases on
// 1, 2, 4, 8 and every thread and prints what each thread beyond the first
// adds at each count, with the load average before and after; --trace
// only times the trace alone (section 2's kernel, and on every core);
// --targets only runs section 8.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "big_cases.h"
#include "control/job_dispatch.h"
#include "input/prescription_loader.h"
#include "optics/lane_trace.h"
#include "optics/ray_trace.h"
#include "numerics/linear_solver.h"
#include "optics/optical_model.h"
#include "platform/worker_pool.h"
#include "reports/number_format.h"
#include "speed_setting.h"
#include "tests/support/number_samples.h"

namespace {

namespace fs = std::filesystem;

bool quick = false;
long long number_count = 1000000;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct JobRun {
  double seconds;
  std::string report;
};

// The fastest of `repetitions` runs of the job in the current folder, each on
// a fresh model as a fresh engine has it.
JobRun run_job(const bench::SpeedSetting& setting, int repetitions) {
  JobRun best{1e300, ""};
  for (int i = 0; i < repetitions; ++i) {
    optics::model = optics::OpticalModel{};
    numerics::linear_system = numerics::LinearSystem{};
    bench::apply(setting);
    const auto start = std::chrono::steady_clock::now();
    control::run_requested_job();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best.seconds) best.seconds = seconds;
    best.report = read_bytes("OUT_M.xls");
  }
  bench::apply(bench::kAllCores);
  return best;
}

// Runs `settings[0]` as the reference and the others against it; false when
// a report differs.
bool compare_runs(const char* label, const bench::SpeedSetting* settings, const char* const* names, int count,
                  int repetitions, double* seconds) {
  const JobRun reference = run_job(settings[0], repetitions);
  seconds[0] = reference.seconds;
  bool same = true;
  std::printf("%-26s %s %8.4f s", label, names[0], reference.seconds);
  for (int i = 1; i < count; ++i) {
    const JobRun run = run_job(settings[i], repetitions);
    seconds[i] = run.seconds;
    const bool identical = run.report == reference.report;
    same = same && identical;
    std::printf(" | %s %8.4f s %6.2fx%s", names[i], run.seconds, reference.seconds / run.seconds,
                identical ? "" : " REPORT DIFFERS");
  }
  std::printf("\n");
  return same;
}

struct CaseFolder {
  fs::path previous = fs::current_path();
  fs::path dir;
  explicit CaseFolder(const bench::BigCase& c) {
    dir = fs::temp_directory_path() / ("lens-speed-" + std::to_string(c.job) + "-" + std::to_string(c.surfaces) + "-" +
                                       std::to_string(c.ninner) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bench::write_big_case(c, dir.string());
    fs::current_path(dir);
  }
  ~CaseFolder() {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
};

// compare_runs on case `c`, written into a fresh folder of its own.
bool compare_case(const bench::BigCase& c, const bench::SpeedSetting* settings, const char* const* names, int count,
                  int repetitions, double* seconds) {
  CaseFolder folder(c);
  return compare_runs(c.name, settings, names, count, repetitions, seconds);
}

bool whole_jobs() {
  const int cores = platform::available_workers();
  std::printf("1. whole jobs on the big cases (best of runs; every report compared with --plain's)\n");
  bool same = true;
  const bench::SpeedSetting settings[3] = {bench::kPlain, bench::kOneThread, bench::kAllCores};
  const char* names[3] = {"plain", "1 thread", "all cores"};
  for (const bench::BigCase& c : bench::kBigCases) {
    double seconds[3];
    same = compare_case(c, settings, names, 3, quick ? 1 : 2, seconds) && same;
    const double per_core = cores > 1 ? (seconds[1] / seconds[2] - 1) / (cores - 1) : 0;
    std::printf("%-26s each of the %d cores beyond the first adds %.2f of a core\n", "", cores, per_core);
  }
  return same;
}

void print_load_average(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// The big cases on 1, 2, 4, 8 and every thread (best of three runs each):
// the speed-up over one thread and what each thread beyond the first adds,
// (speed-up - 1) / (threads - 1), every report compared with one thread's.
bool thread_scaling() {
  const int cores = platform::available_workers();
  std::vector<int> counts;
  for (int n : {1, 2, 4, 8}) {
    if (n < cores) counts.push_back(n);
  }
  counts.push_back(cores);
  print_load_average("before");
  std::printf("whole jobs on N threads: time, speed-up over 1 thread, what each thread beyond the first adds\n");
  bool same = true;
  for (const bench::BigCase& c : bench::kBigCases) {
    std::vector<bench::SpeedSetting> settings;
    std::vector<std::string> labels;
    for (int n : counts) {
      bench::SpeedSetting s = bench::kOneThread;
      s.threads = n;
      settings.push_back(s);
      labels.push_back(std::to_string(n));
    }
    std::vector<const char*> names;
    for (const std::string& l : labels) names.push_back(l.c_str());
    std::vector<double> seconds(counts.size());
    same = compare_case(c, settings.data(), names.data(), static_cast<int>(counts.size()), quick ? 1 : 3,
                        seconds.data()) &&
           same;
    std::printf("%-26s each thread beyond the first adds:", "");
    for (std::size_t k = 1; k < counts.size(); ++k) {
      std::printf(" %d: %.2f", counts[k], (seconds[0] / seconds[k] - 1) / (counts[k] - 1));
    }
    std::printf("\n");
  }
  print_load_average("after");
  return same;
}

// The trace alone: 256 spot rays of the job-1 case one after another, and
// in lockstep groups of 2, 3 and 4, the fastest of many rounds each.
bool lane_kernel() {
  CaseFolder folder(bench::kBigCases[0]);
  optics::model = optics::OpticalModel{};
  input::load_prescription();
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
  constexpr int kRays = 256;
  static optics::RayRecord rays[kRays];
  static optics::RayRecord alone[kRays];
  for (int r = 0; r < kRays; ++r) {
    rays[r] = optics::RayRecord{};
    rays[r].X[0] = 0.5 + 0.004 * (r % 16);
    rays[r].Y[0] = 0.3 + 0.004 * (r / 16);
    rays[r].U[0] = 0.02;
    rays[r].V[0] = -0.01;
    alone[r] = rays[r];
  }
  const optics::SurfaceView view = optics::model_surfaces();
  constexpr int kWidths = optics::kMaxLanes;  // 1, 2, ... lanes
  double best[kWidths];
  for (double& b : best) b = 1e300;
  for (int round = 0; round < (quick ? 20 : 100); ++round) {
    for (int w = 0; w < kWidths; ++w) {
      const int width = w + 1;
      const auto start = std::chrono::steady_clock::now();
      for (int r = 0; r < kRays; r += width) {
        optics::LaneSet lanes;
        for (int l = 0; l < width && r + l < kRays; ++l) lanes.add(view, rays[r + l]);
        optics::trace_lanes(lanes, 0);
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (seconds < best[w]) best[w] = seconds;
    }
  }
  bool same = true;
  for (int r = 0; r < kRays; ++r) {
    optics::trace_segments(view, alone[r], 0);
    same = same && std::memcmp(&alone[r], &rays[r], sizeof alone[r]) == 0;
  }
  const int surfaces = optics::model.NUMB - 1;
  std::printf("trace of %d rays through %d surfaces: one lane %.1f ns a surface", kRays, surfaces,
              best[0] / kRays / surfaces * 1e9);
  for (int w = 1; w < kWidths; ++w) {
    std::printf(" | %d lanes %.1f ns %5.2fx", w + 1, best[w] / kRays / surfaces * 1e9, best[0] / best[w]);
  }
  std::printf("%s\n", same ? "" : " RECORDS DIFFER");
  return same;
}

// The trace alone on every core: each thread traces its own copy of the 256
// rays of lane_kernel in groups of the jobs' lane count, over and over; the
// ray-surfaces a second of one thread and of every thread together.
struct TraceRates {
  double one_thread;
  double every_core;
};

TraceRates trace_alone_on_every_core() {
  CaseFolder folder(bench::kBigCases[0]);
  optics::model = optics::OpticalModel{};
  input::load_prescription();
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
  constexpr int kRays = 256;
  const int surfaces = optics::model.NUMB - 1;
  const int rounds = quick ? 40 : 400;
  const optics::SurfaceView view = optics::model_surfaces();
  auto trace_rounds = [&]() {
    static thread_local optics::RayRecord rays[kRays];
    for (int round = 0; round < rounds; ++round) {
      for (int r = 0; r < kRays; ++r) {
        rays[r] = optics::RayRecord{};
        rays[r].X[0] = 0.5 + 0.004 * (r % 16);
        rays[r].Y[0] = 0.3 + 0.004 * (r / 16);
        rays[r].U[0] = 0.02;
        rays[r].V[0] = -0.01;
      }
      for (int r = 0; r < kRays; r += optics::kLanesPerGroup) {
        optics::LaneSet lanes;
        for (int l = 0; l < optics::kLanesPerGroup; ++l) lanes.add(view, rays[r + l]);
        optics::trace_lanes(lanes, 0);
      }
    }
  };
  const int cores = platform::available_workers();
  double rates[2] = {0, 0};
  const int counts[2] = {1, cores};
  for (int k = 0; k < 2; ++k) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      const auto start = std::chrono::steady_clock::now();
      std::vector<std::thread> threads;
      for (int t = 0; t < counts[k]; ++t) threads.emplace_back(trace_rounds);
      for (std::thread& t : threads) t.join();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double rate = static_cast<double>(counts[k]) * rounds * kRays * surfaces / seconds;
      if (rate > rates[k]) rates[k] = rate;
    }
  }
  std::printf(
      "trace alone, %d lanes: one thread %.3g ray-surfaces/s (%.1f ns each) | %d threads %.3g ray-surfaces/s "
      "(%.2fx one thread)\n",
      optics::kLanesPerGroup, rates[0], 1e9 / rates[0], cores, rates[1], rates[1] / rates[0]);
  return TraceRates{rates[0], rates[1]};
}

bool lanes_against_one_lane() {
  std::printf("\n2. lanes against one lane (every other speed-up on, one thread)\n");
  bool same = lane_kernel();
  (void)trace_alone_on_every_core();
  bench::SpeedSetting one_lane = bench::kOneThread;
  one_lane.lanes = false;
  const bench::SpeedSetting settings[2] = {one_lane, bench::kOneThread};
  const char* names[2] = {"one lane", "lanes"};
  for (const bench::BigCase& c : bench::kBigCases) {
    if (c.job != 1 && c.job != 2 && c.job != 4) continue;
    double seconds[2];
    same = compare_case(c, settings, names, 2, quick ? 1 : 3, seconds) && same;
  }
  return same;
}

bool pool_threshold() {
  std::printf("\n3. the pool's threshold (every speed-up on, every core; job 2 of a few steps)\n");
  const bench::BigCase sizes[] = {
      {"tiny: 6 surf, 2 rays", 2, 6, 1, 2, 2, 0, 200, 0, 0},
      {"small: 10 surf, 6 rays", 2, 10, 2, 6, 3, 0, 100, 0, 0},
      {"mid: 20 surf, 20 rays", 2, 20, 3, 20, 8, 0, 20, 0, 0},
      {"large: 40 surf, 40 rays", 2, 40, 5, 40, 12, 0, 4, 0, 0},
  };
  bench::SpeedSetting fixed = bench::kAllCores;
  fixed.wake_cost = 20000;
  bench::SpeedSetting every_task = bench::kAllCores;
  every_task.wake_cost = 1;
  const bench::SpeedSetting settings[4] = {bench::kOneThread, fixed, every_task, bench::kAllCores};
  const char* names[4] = {"1 thread", "fixed 20,000", "a worker per task", "measured threshold"};
  bool same = true;
  for (const bench::BigCase& c : sizes) {
    double seconds[4];
    same = compare_case(c, settings, names, 4, quick ? 1 : 3, seconds) && same;
  }
  return same;
}

bool skipped_derivatives() {
  std::printf("\n4. derivatives the spacing searches skip (every other speed-up on, one thread)\n");
  bench::SpeedSetting no_skip = bench::kOneThread;
  no_skip.skip_unused_derivatives = false;
  const bench::SpeedSetting settings[2] = {no_skip, bench::kOneThread};
  const char* names[2] = {"all traced", "skipped"};
  // With one inner step every sample but the last is a merit-only step;
  // with more, only the last inner step of each sample is.
  const bench::BigCase cases[] = {
      {"job5, NINNER 1", 5, 30, 3, 30, 8, 0, 0, 1, 3},
      {"job5, NINNER 3", 5, 30, 3, 30, 8, 0, 0, 3, 3},
      {"job6, NINNER 1", 6, 30, 3, 30, 8, 0, 0, 1, 1},
      {"job6, NINNER 2", 6, 30, 3, 30, 8, 0, 0, 2, 1},
  };
  bool same = true;
  for (const bench::BigCase& c : cases) {
    double seconds[2];
    same = compare_case(c, settings, names, 2, quick ? 1 : 2, seconds) && same;
  }
  return same;
}

bool number_conversions() {
  std::printf("\n5. the report's number conversions against snprintf (%lld seeded values, text compared)\n",
              quick ? 200000LL : number_count);
  const long long count = quick ? 200000 : number_count;
  std::vector<double> values(static_cast<std::size_t>(count));
  test_support::NumberSamples samples(7);
  for (double& v : values) v = samples.next();
  // The report's own values lie mostly within a few thousand: half of the
  // set is drawn from there, so the timing is not all huge fixed-point text.
  for (std::size_t i = 0; i < values.size(); i += 2) values[i] = std::fmod(values[i], 2000.0);
  const struct {
    reports::NumberFormat format;
    const char* printf_format;
  } formats[] = {{reports::NumberFormat::Fixed, "%f"},
                 {reports::NumberFormat::FixedWidth10, "%10.6f"},
                 {reports::NumberFormat::Exponent, "%E"},
                 {reports::NumberFormat::General, "%G"}};
  bool same = true;
  for (const auto& f : formats) {
    std::string engine;
    std::string reference;
    auto start = std::chrono::steady_clock::now();
    for (double v : values) {
      if (std::isfinite(v)) reports::append_number(engine, f.format, v);
    }
    const double engine_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    char piece[512];
    for (double v : values) {
      if (!std::isfinite(v)) continue;
      const int length = std::snprintf(piece, sizeof piece, f.printf_format, v);
      reference.append(piece, static_cast<std::size_t>(length));
    }
    const double printf_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool identical = engine == reference;
    same = same && identical;
    std::printf("%-8s snprintf %7.1f ns | engine %7.1f ns %6.2fx%s\n", f.printf_format,
                printf_seconds / static_cast<double>(count) * 1e9, engine_seconds / static_cast<double>(count) * 1e9,
                printf_seconds / engine_seconds, identical ? "" : " TEXT DIFFERS");
  }
  return same;
}

// "%10.6f" by the engine's exact integer formatter against std::to_chars and
// snprintf, on report-sized values (within +-2000) for the time, and the
// text compared with snprintf's over `count` values of the formatter's own
// edges (test_support::FixedPointSamples).
bool fixed_point_conversion(long long count) {
  std::printf("\n\"%%10.6f\" by the exact integer formatter (%lld values of its edges compared with snprintf)\n",
              count);
  test_support::FixedPointSamples samples(2027);
  long long differences = 0;
  char expected[512];
  std::string actual;
  for (long long i = 0; i < count; ++i) {
    const double value = samples.next();
    std::snprintf(expected, sizeof expected, "%10.6f", value);
    actual.clear();
    reports::append_number(actual, reports::NumberFormat::FixedWidth10, value);
    if (actual != expected && ++differences <= 5) {
      std::printf("  %a: %s instead of %s\n", value, actual.c_str(), expected);
    }
  }
  std::vector<double> values(1000000);
  std::mt19937_64 random(5);
  for (double& v : values) v = std::uniform_real_distribution<double>(-2000, 2000)(random);
  double best[3] = {1e300, 1e300, 1e300};
  std::string text;
  char piece[512];
  for (int round = 0; round < 3; ++round) {
    for (int way = 0; way < 3; ++way) {
      text.clear();
      const auto start = std::chrono::steady_clock::now();
      for (double v : values) {
        if (way == 0) {
          reports::append_number(text, reports::NumberFormat::FixedWidth10, v);
        } else if (way == 1) {
          const std::to_chars_result r = std::to_chars(piece, piece + sizeof piece, v, std::chars_format::fixed, 6);
          const std::size_t length = static_cast<std::size_t>(r.ptr - piece);
          if (length < 10) text.append(10 - length, ' ');
          text.append(piece, length);
        } else {
          text.append(piece, static_cast<std::size_t>(std::snprintf(piece, sizeof piece, "%10.6f", v)));
        }
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (seconds < best[way]) best[way] = seconds;
    }
  }
  const double n = static_cast<double>(values.size());
  std::printf("within +-2000: exact formatter %.1f ns | std::to_chars %.1f ns (%.2fx) | snprintf %.1f ns (%.2fx)\n",
              best[0] / n * 1e9, best[1] / n * 1e9, best[1] / best[0], best[2] / n * 1e9, best[2] / best[0]);
  std::printf("%lld values: %s\n", count, differences == 0 ? "every text identical" : "TEXTS DIFFER");
  return differences == 0;
}

// The Cooke triplet of examples/triplet with NSCAN 326: 333,859 spot rays a
// wavelength, 1,001,577 rows in all (a 52 MB report).
struct MillionRayTriplet {
  fs::path previous = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("lens-speed-triplet-" + std::to_string(::getpid()));
  MillionRayTriplet() {
    std::string sheet = read_bytes(fs::path(LENS_SOURCE_DIR) / "examples" / "triplet" / "IN_FM.txt");
    // Row 4 holds the scan half-count in its third cell.
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line) at = sheet.find('\n', at) + 1;
    const std::size_t first_tab = sheet.find('\t', at);
    const std::size_t second_tab = sheet.find('\t', first_tab + 1);
    const std::size_t third_tab = sheet.find('\t', second_tab + 1);
    sheet.replace(second_tab + 1, third_tab - second_tab - 1, "326");
    fs::create_directories(dir);
    std::ofstream(dir / "IN_FM.txt", std::ios::binary) << sheet;
    fs::current_path(dir);
  }
  ~MillionRayTriplet() {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
};

// The figures the speed work aims at, each against what the engine did
// before (docs/performance.md, "The figures before"): the trace alone on one
// thread and on every core, the million-ray job 1 on the Cooke triplet, and
// --plain over --threads 1 on the big job-2 case.
bool figures_to_reach() {
  constexpr double kTraceOneThreadBefore = 7.6e6;   // ray-surfaces a second
  constexpr double kTraceEveryCoreBefore = 8.5e7;   // on 15 threads
  constexpr double kJob1PlainOverOneBefore = 1.28;  // the million-ray triplet
  constexpr double kJob1EachThreadBefore = 0.43;    // of a core, at 15 threads
  constexpr double kJob2PlainOverOneBefore = 2.0;   // the big job-2 case
  const int cores = platform::available_workers();
  std::printf("\n8. the figures to reach (each against the engine before)\n");
  const TraceRates trace = trace_alone_on_every_core();
  std::printf(
      "trace alone: one thread %.3g ray-surfaces/s, %.2fx before (aim 1.3x) | %d threads %.3g, %.2fx before "
      "(aim above 1e8)\n",
      trace.one_thread, trace.one_thread / kTraceOneThreadBefore, cores, trace.every_core,
      trace.every_core / kTraceEveryCoreBefore);
  bool same = true;
  const bench::SpeedSetting settings[3] = {bench::kPlain, bench::kOneThread, bench::kAllCores};
  const char* names[3] = {"plain", "1 thread", "all cores"};
  double seconds[3];
  {
    MillionRayTriplet folder;
    same = compare_runs("job1 triplet, 1,001,577 rays", settings, names, 3, quick ? 1 : 3, seconds) && same;
  }
  const double each = cores > 1 ? (seconds[1] / seconds[2] - 1) / (cores - 1) : 0;
  std::printf(
      "job 1, million rays: --plain / --threads 1 %.2f (before %.2f, aim 1.6) | each of the %d threads beyond "
      "the first adds %.2f of a core (before %.2f, aim 0.6 on an idle machine)\n",
      seconds[0] / seconds[1], kJob1PlainOverOneBefore, cores, each, kJob1EachThreadBefore);
  same = compare_case(bench::kBigCases[2], settings, names, 2, quick ? 1 : 3, seconds) && same;
  std::printf("job 2, big case: --plain / --threads 1 %.2f (before %.2f, aim 2.3)\n", seconds[0] / seconds[1],
              kJob2PlainOverOneBefore);
  print_load_average("after");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    if (std::strcmp(argv[i], "--write-cases") == 0 && i + 1 < argc) {
      for (const bench::BigCase& c : bench::kBigCases) {
        const fs::path dir = fs::path(argv[i + 1]) / c.name;
        fs::create_directories(dir);
        bench::write_big_case(c, dir.string());
        std::printf("%s\n", dir.c_str());
      }
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scaling") == 0) {
      const bool same = thread_scaling();
      std::printf("%s\n", same ? "every report identical" : "SOME REPORTS DIFFER");
      return same ? 0 : 1;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--targets") == 0) {
      print_load_average("before");
      const bool same = figures_to_reach();
      std::printf("%s\n", same ? "every report identical" : "SOME REPORTS DIFFER");
      return same ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--trace") == 0) {
      const bool same = lane_kernel();
      (void)trace_alone_on_every_core();
      return same ? 0 : 1;
    }
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--fixed") == 0) return fixed_point_conversion(std::atoll(argv[i + 1]) * 1000000) ? 0 : 1;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--numbers") == 0) {
      number_count = std::atoll(argv[i + 1]) * 1000000;
      if (number_count < 1) number_count = 1000000;
      const bool same = number_conversions();
      std::printf("%lld values in each conversion: %s\n", number_count, same ? "every text identical" : "TEXTS DIFFER");
      return same ? 0 : 1;
    }
  }
  std::printf("%d hardware threads; wake-up cost assumed: %lld ray-surfaces\n\n", platform::available_workers(),
              platform::kWakeCostSurfaces);
  bool same = whole_jobs();
  same = lanes_against_one_lane() && same;
  same = pool_threshold() && same;
  same = skipped_derivatives() && same;
  same = number_conversions() && same;
  same = fixed_point_conversion(quick ? 1000000 : 10000000) && same;
  std::printf("\n6. notification against poll: not measured by this program\n");
  same = figures_to_reach() && same;
  if (!same) {
    std::printf("\nSOME RESULTS DIFFER\n");
    return 1;
  }
  std::printf("\nevery report and every text identical\n");
  return 0;
}
