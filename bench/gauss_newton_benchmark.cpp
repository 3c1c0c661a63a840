// One Gauss-Newton curvature step on a mid-size system (20 surfaces: a
// nine-element lens between a start plane and an image plane, 3 wavelengths,
// 20 rays, 8 variable curvatures), set against the single ray traces it
// stands for.
//
// BM_TraceRay times one trace_ray() of one of the 20 rays through the same
// system. BM_CurvatureStep times one gauss_newton_curvature_step() on the
// reference path (--plain), with every speed-up on one thread, and with
// every speed-up on every core. A step makes NWAVE * NRAY * (1 + 2 * NVAR) = 1020
// traces on the plain path; the program ends with the ratio of each step to
// that many single traces measured in the same run (1 means the step costs
// exactly its traces, below 1 means it saves some of them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optimise/gauss_newton_step.h"
#include "numerics/linear_solver.h"
#include "optimise/step_acceleration.h"
#include "speed_setting.h"

namespace {

using optics::model;

constexpr int kWavelengths = 3;
constexpr int kRays = 20;

struct Element {
  double front_radius;  // mm; 0 for a plane
  double rear_radius;
  double thickness;
  double nd;    // index at 587.6 nm
  double abbe;  // dispersion nd-1 / (nF - nC)
  double air;   // spacing after the element
};

// A nine-element lens of moderate power: a positive front group, a negative
// middle group and a positive rear group, crowns and flints alternating.
const Element kElements[9] = {
    {60, -400, 5, 1.5168, 64.2, 0.5}, {40, 120, 5, 1.6204, 60.3, 2},  {-300, 30, 2, 1.7174, 29.5, 6},
    {80, -80, 4, 1.5168, 64.2, 8},    {-40, 60, 2, 1.6477, 33.8, 3},  {50, -50, 5, 1.6204, 60.3, 4},
    {-30, -60, 2.5, 1.7174, 29.5, 2}, {100, -70, 4, 1.5168, 64.2, 2}, {45, 200, 4, 1.6204, 60.3, 40},
};

// Indices at 486.1, 587.6 and 656.3 nm from nd and the Abbe number.
double index_at(const Element& e, int w) {
  const double spread = (e.nd - 1) / e.abbe;
  const double offset[kWavelengths] = {0.6, 0, -0.4};
  return e.nd + offset[w] * spread;
}

void build_mid_size_system() {
  model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
  model.NUMB = 2 + 2 * 9;
  model.NWAVE = kWavelengths;
  const double waves[kWavelengths] = {486.1, 587.6, 656.3};
  for (int w = 0; w < kWavelengths; ++w) {
    model.WAVE[w] = waves[w];
    model.WGT[w] = 1;
    model.NTAB[w][0] = 1;
  }
  model.D[0] = 10;
  for (int e = 0; e < 9; ++e) {
    const int front = 1 + 2 * e;
    const Element& el = kElements[e];
    model.CURV[front] = el.front_radius == 0 ? 0 : 1 / el.front_radius;
    model.CURV[front + 1] = el.rear_radius == 0 ? 0 : 1 / el.rear_radius;
    model.D[front] = el.thickness;
    model.D[front + 1] = el.air;
    for (int w = 0; w < kWavelengths; ++w) {
      model.NTAB[w][front] = index_at(el, w);
      model.NTAB[w][front + 1] = 1;
    }
  }
  for (int w = 0; w < kWavelengths; ++w) model.NTAB[w][model.NUMB - 1] = 1;

  // Eight variables: the rear curvature of elements 1 to 8.
  model.NVAR = 0;
  for (int e = 0; e < 8; ++e) {
    const int k = 2 + 2 * e;
    std::strcpy(model.TAG[k], "V");
    model.VARIDX[k] = model.NVAR++;
  }

  // Four field angles times five pupil points, every ray aimed at the axis.
  model.NRAY = kRays;
  model.DELTA = 1e-6;
  model.WPOS = 1;
  model.WANG = 0;
  const double pupil[5][2] = {{0, 3}, {0, -3}, {3, 0}, {0, 1.5}, {-2, -2}};
  for (int f = 0; f < 4; ++f) {
    for (int p = 0; p < 5; ++p) {
      const int r = 5 * f + p;
      model.X0[r] = pupil[p][0];
      model.Y0[r] = pupil[p][1];
      model.U0[r] = 0;
      model.V0[r] = 0.01 * f;
    }
  }
  optics::compute_vertex_positions();
}

int traces_per_step() { return model.NWAVE * model.NRAY * (1 + 2 * model.NVAR); }

void fill_work(double* work) {
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) work[k] = model.CURV[k];
}

void BM_TraceRay(benchmark::State& state) {
  build_mid_size_system();
  optics::load_wavelength(1);
  optics::RayRecord& ray = model.ray;
  const int n = model.NUMB - 1;
  for (int r = 0; r < kRays; ++r) {
    ray.X[0] = model.X0[r];
    ray.Y[0] = model.Y0[r];
    ray.U[0] = model.U0[r];
    ray.V[0] = model.V0[r];
    optics::trace_ray();
    if (!std::isfinite(ray.X[n]) || !std::isfinite(ray.V[n])) {
      state.SkipWithError("a benchmark ray does not pass the lens");
      return;
    }
  }
  int r = 0;
  for (auto _ : state) {
    ray.X[0] = model.X0[r];
    ray.Y[0] = model.Y0[r];
    ray.U[0] = model.U0[r];
    ray.V[0] = model.V0[r];
    optics::trace_ray();
    benchmark::DoNotOptimize(ray.X[n]);
    benchmark::DoNotOptimize(ray.V[n]);
    benchmark::ClobberMemory();
    r = r + 1 == kRays ? 0 : r + 1;
  }
}
BENCHMARK(BM_TraceRay)->Unit(benchmark::kNanosecond)->UseRealTime();

void BM_CurvatureStep(benchmark::State& state, bench::SpeedSetting acceleration) {
  build_mid_size_system();
  double work[optics::kSurfaceCapacity];
  fill_work(work);
  bench::apply(acceleration);
  optimise::gauss_newton_curvature_step(work);
  if (!std::isfinite(model.E) || !std::isfinite(numerics::linear_system.SOL[model.NVAR])) {
    bench::apply(bench::kAllCores);
    state.SkipWithError("the benchmark step is not finite");
    return;
  }
  for (auto _ : state) {
    optimise::gauss_newton_curvature_step(work);
    benchmark::DoNotOptimize(model.E);
    benchmark::ClobberMemory();
  }
  state.counters["traces"] = traces_per_step();
  bench::apply(bench::kAllCores);
}
BENCHMARK_CAPTURE(BM_CurvatureStep, plain, bench::kPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CurvatureStep, prefix_reuse, bench::kOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CurvatureStep, all_cores, bench::kAllCores)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The statistics and the solution of one step on the given path.
std::vector<double> step_results(bench::SpeedSetting acceleration) {
  build_mid_size_system();
  double work[optics::kSurfaceCapacity];
  fill_work(work);
  bench::apply(acceleration);
  optimise::gauss_newton_curvature_step(work);
  bench::apply(bench::kAllCores);
  std::vector<double> out = {model.E, model.Xa, model.Xs, model.Ya, model.Ys};
  for (int t = 1; t <= model.NVAR; ++t) out.push_back(numerics::linear_system.SOL[t]);
  return out;
}

// The console report, keeping the mean real time of each benchmark in
// seconds for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const std::string name = run.benchmark_name();
      for (Entry& e : entries_) {
        if (name.rfind(e.name, 0) == 0) {
          e.seconds += seconds;
          ++e.runs;
        }
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void print_ratios(int traces) const {
    const Entry& trace = entries_[0];
    if (trace.runs == 0) {
      std::printf("\nratio: BM_TraceRay must run to compare the steps with it\n");
      return;
    }
    const double trace_seconds = trace.seconds / trace.runs;
    std::printf("\none trace_ray:                       %10.3f us\n", trace_seconds * 1e6);
    std::printf("%d single traces:                 %10.3f us\n", traces, traces * trace_seconds * 1e6);
    for (std::size_t i = 1; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (e.runs == 0) continue;
      const double step = e.seconds / e.runs;
      std::printf("step %-30s %10.3f us   ratio to %d traces: %6.3f\n", e.label, step * 1e6, traces,
                  step / (traces * trace_seconds));
    }
  }

 private:
  struct Entry {
    const char* name;
    const char* label;
    double seconds;
    int runs;
  };
  std::vector<Entry> entries_ = {
      {"BM_TraceRay", "", 0, 0},
      {"BM_CurvatureStep/plain", "plain:", 0, 0},
      {"BM_CurvatureStep/prefix_reuse", "every speed-up, 1 thread:", 0, 0},
      {"BM_CurvatureStep/all_cores", "every speed-up, every core:", 0, 0},
  };
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::vector<double> plain = step_results(bench::kPlain);
  const std::vector<double> fast = step_results(bench::kAllCores);
  if (std::memcmp(plain.data(), fast.data(), plain.size() * sizeof(double)) != 0) {
    std::printf("the accelerated step differs from the plain one\n");
    return 1;
  }
  build_mid_size_system();
  const int traces = traces_per_step();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(traces);
  benchmark::Shutdown();
  return 0;
}
