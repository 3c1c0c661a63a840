// How close the trace comes to the cost of its own arithmetic library calls.
//
// BM_TraceSphericalSystem traces rays through a ten-surface double-Gauss
// style photographic lens (every surface a refracting sphere) and reports the
// time per surface. BM_SphereRefractionLibraryCalls makes, per iteration,
// exactly the C library calls that one spherical refraction makes:
//   tan x3   (the two ray slopes, the half-angle tangent)
//   sqrt x4  (the discriminant, the direction's length, G, the length of w)
//   acos x1, sin x2, cos x2, asin x1, atan x2
// on inputs in the ranges a real trace sees. Those calls are independent of
// one another, so the processor may overlap them; in a trace each one waits
// for the one before. BM_SphereRefractionLibraryCallsChained makes every
// argument depend on the previous result (through one extra multiply and add
// per call) to show that latency-bound cost as well. The program ends with
// the ratios, the overhead of everything around the library calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"

namespace {

constexpr int kSurfaces = 10;  // surfaces 1..10, all spheres
constexpr int kRayCount = 64;  // power of two: the ray index is i & (kRayCount - 1)

struct Lens {
  double radius;
  double spacing;  // to the next surface
  double index;    // after the surface
};

// A six-element double-Gauss style lens of about 69 mm focal length, two of
// its pairs cemented; the last spacing is its back focus.
const Lens kDoubleGauss[kSurfaces] = {{29.0, 4.0, 1.62041},  {90.0, 0.3, 1.0},  {18.5, 5.5, 1.62041},
                                      {60.0, 1.5, 1.61659},  {12.5, 8.0, 1.0},  {-14.0, 1.5, 1.61659},
                                      {-60.0, 5.0, 1.62041}, {-19.0, 0.3, 1.0}, {200.0, 4.0, 1.62041},
                                      {-60.0, 49.7, 1.0}};

struct StartRay {
  double X;
  double Y;
  double U;
  double V;
};

std::vector<StartRay> start_rays() {
  std::vector<StartRay> rays;
  for (int r = 0; r < kRayCount; ++r) {
    const double a = 2 * 3.141592653589793 * r / kRayCount;
    const double h = 1.0 + 3.0 * (r % 5) / 4;       // aperture up to 4 mm
    const double field = 0.02 * ((r * 7) % 9 - 4);  // field up to +-0.08 rad
    rays.push_back(StartRay{h * std::cos(a), h * std::sin(a), field, -0.5 * field});
  }
  return rays;
}

void load_double_gauss() {
  optics::OpticalModel& m = optics::model;
  m = optics::OpticalModel{};
  m.NUMB = kSurfaces + 1;
  m.D[0] = 10;  // start plane to the first vertex
  m.NTAB[0][0] = 1;
  for (int s = 0; s < kSurfaces; ++s) {
    m.KIND[s + 1] = 0;
    m.CURV[s + 1] = 1 / kDoubleGauss[s].radius;
    m.D[s + 1] = kDoubleGauss[s].spacing;
    m.NTAB[0][s + 1] = kDoubleGauss[s].index;
  }
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
}

void BM_TraceSphericalSystem(benchmark::State& state) {
  load_double_gauss();
  const std::vector<StartRay> rays = start_rays();
  optics::RayRecord& ray = optics::model.ray;
  for (const StartRay& r : rays) {
    ray.X[0] = r.X;
    ray.Y[0] = r.Y;
    ray.U[0] = r.U;
    ray.V[0] = r.V;
    optics::trace_ray();
    if (!std::isfinite(ray.X[kSurfaces]) || !std::isfinite(ray.U[kSurfaces])) {
      state.SkipWithError("a benchmark ray does not pass the lens");
      return;
    }
  }
  unsigned i = 0;
  for (auto _ : state) {
    const StartRay& r = rays[i++ & (kRayCount - 1)];
    ray.X[0] = r.X;
    ray.Y[0] = r.Y;
    ray.U[0] = r.U;
    ray.V[0] = r.V;
    optics::trace_ray();
    benchmark::DoNotOptimize(ray.X[kSurfaces]);
    benchmark::DoNotOptimize(ray.U[kSurfaces]);
    benchmark::ClobberMemory();
  }
  state.counters["surfaces"] = kSurfaces;
}
BENCHMARK(BM_TraceSphericalSystem)->Unit(benchmark::kNanosecond);

// Arguments of the fifteen calls, one set per entry, varying from one
// iteration to the next so that nothing can be hoisted or folded.
struct CallArguments {
  double slope_u;    // tan
  double slope_v;    // tan
  double disc;       // sqrt
  double length_sq;  // sqrt
  double dot;        // acos
  double theta1;     // sin, cos
  double q;          // asin
  double theta2;     // sin, cos
  double g_sq;       // sqrt
  double half_sum;   // tan
  double w_sq;       // sqrt
  double ratio_x;    // atan
  double ratio_y;    // atan
};

std::vector<CallArguments> call_arguments() {
  std::vector<CallArguments> args;
  for (int r = 0; r < kRayCount; ++r) {
    const double t = (r + 0.5) / kRayCount;  // 0..1
    CallArguments a{};
    a.slope_u = -0.1 + 0.2 * t;
    a.slope_v = 0.08 - 0.15 * t;
    a.disc = 1500 + 900 * t;
    a.length_sq = 1.001 + 0.02 * t;
    a.dot = 0.93 + 0.069 * t;
    a.theta1 = 0.05 + 0.3 * t;
    a.q = 0.03 + 0.2 * t;
    a.theta2 = 0.03 + 0.19 * t;
    a.g_sq = 0.0004 + 0.004 * t;
    a.half_sum = 0.04 + 0.25 * t;
    a.w_sq = 0.01 + 0.09 * t;
    a.ratio_x = -0.12 + 0.24 * t;
    a.ratio_y = 0.1 - 0.2 * t;
    args.push_back(a);
  }
  return args;
}

void BM_SphereRefractionLibraryCalls(benchmark::State& state) {
  std::vector<CallArguments> args = call_arguments();
  benchmark::DoNotOptimize(args.data());
  benchmark::ClobberMemory();
  unsigned i = 0;
  for (auto _ : state) {
    const CallArguments& a = args[i++ & (kRayCount - 1)];
    benchmark::DoNotOptimize(std::tan(a.slope_u));
    benchmark::DoNotOptimize(std::tan(a.slope_v));
    benchmark::DoNotOptimize(std::sqrt(a.disc));
    benchmark::DoNotOptimize(std::sqrt(a.length_sq));
    benchmark::DoNotOptimize(std::acos(a.dot));
    benchmark::DoNotOptimize(std::sin(a.theta1));
    benchmark::DoNotOptimize(std::cos(a.theta1));
    benchmark::DoNotOptimize(std::asin(a.q));
    benchmark::DoNotOptimize(std::sin(a.theta2));
    benchmark::DoNotOptimize(std::cos(a.theta2));
    benchmark::DoNotOptimize(std::sqrt(a.g_sq));
    benchmark::DoNotOptimize(std::tan(a.half_sum));
    benchmark::DoNotOptimize(std::sqrt(a.w_sq));
    benchmark::DoNotOptimize(std::atan(a.ratio_x));
    benchmark::DoNotOptimize(std::atan(a.ratio_y));
  }
  state.counters["calls"] = 15;
}
BENCHMARK(BM_SphereRefractionLibraryCalls)->Unit(benchmark::kNanosecond);

void BM_SphereRefractionLibraryCallsChained(benchmark::State& state) {
  std::vector<CallArguments> args = call_arguments();
  benchmark::DoNotOptimize(args.data());
  benchmark::ClobberMemory();
  // Multiplying by a zero the compiler cannot see keeps a true data
  // dependency from each result into the next argument.
  double zero = 0;
  benchmark::DoNotOptimize(zero);
  double x = 0;
  unsigned i = 0;
  for (auto _ : state) {
    const CallArguments& a = args[i++ & (kRayCount - 1)];
    x = std::tan(a.slope_u + zero * x);
    x = std::tan(a.slope_v + zero * x);
    x = std::sqrt(a.disc + zero * x);
    x = std::sqrt(a.length_sq + zero * x);
    x = std::acos(a.dot + zero * x);
    x = std::sin(a.theta1 + zero * x);
    x = std::cos(a.theta1 + zero * x);
    x = std::asin(a.q + zero * x);
    x = std::sin(a.theta2 + zero * x);
    x = std::cos(a.theta2 + zero * x);
    x = std::sqrt(a.g_sq + zero * x);
    x = std::tan(a.half_sum + zero * x);
    x = std::sqrt(a.w_sq + zero * x);
    x = std::atan(a.ratio_x + zero * x);
    x = std::atan(a.ratio_y + zero * x);
    benchmark::DoNotOptimize(x);
  }
  state.counters["calls"] = 15;
}
BENCHMARK(BM_SphereRefractionLibraryCallsChained)->Unit(benchmark::kNanosecond);

// The console report, keeping the mean time per iteration of each benchmark
// for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const double ns = run.GetAdjustedRealTime();  // in the benchmark's unit, ns here
      if (name.rfind("BM_TraceSphericalSystem", 0) == 0) add(trace_ns_, trace_runs_, ns);
      if (name.rfind("BM_SphereRefractionLibraryCallsChained", 0) == 0) {
        add(chained_ns_, chained_runs_, ns);
      } else if (name.rfind("BM_SphereRefractionLibraryCalls", 0) == 0) {
        add(calls_ns_, calls_runs_, ns);
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void print_ratio() const {
    if (trace_runs_ == 0 || calls_runs_ == 0) {
      std::printf("ratio: both benchmarks must run to compare them\n");
      return;
    }
    const double per_surface = trace_ns_ / trace_runs_ / kSurfaces;
    const double calls = calls_ns_ / calls_runs_;
    std::printf("\ntrace time per spherical surface:           %8.2f ns\n", per_surface);
    std::printf("library calls of one spherical refraction:  %8.2f ns\n", calls);
    std::printf("ratio surface / library calls:              %8.2f\n", per_surface / calls);
    if (chained_runs_ > 0) {
      const double chained = chained_ns_ / chained_runs_;
      std::printf("the same calls, each waiting for the last:  %8.2f ns\n", chained);
      std::printf("ratio surface / chained library calls:      %8.2f\n", per_surface / chained);
    }
  }

 private:
  static void add(double& sum, int& count, double value) {
    sum += value;
    ++count;
  }
  double trace_ns_ = 0;
  int trace_runs_ = 0;
  double calls_ns_ = 0;
  int calls_runs_ = 0;
  double chained_ns_ = 0;
  int chained_runs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio();
  benchmark::Shutdown();
  return 0;
}
