// Speed of the optimisation on a large system (60 surfaces, 10 wavelengths,
// 60 rays, 20 variables spread through the system): one Gauss-Newton step on
// curvatures, one on spacings, and one cycle of the two-spacing search, each
// on the reference path (--plain), with every speed-up on one thread, and
// with every speed-up on every core. Prints the times and their ratios to the plain path,
// after checking that all three give the same bits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "optics/optical_model.h"
#include "optimise/gauss_newton_step.h"
#include "numerics/linear_solver.h"
#include "optimise/spacing_search_jobs.h"
#include "optimise/step_acceleration.h"
#include "platform/worker_pool.h"
#include "speed_setting.h"

namespace {

using optics::model;

constexpr int kSurfaces = 60;
constexpr int kWavelengths = 10;
constexpr int kRays = 60;

// Twenty-nine thin singlets of alternating power between a start plane and
// an image plane; every third surface carries a variable.
void build_large_system() {
  model = optics::OpticalModel{};
  model.NUMB = kSurfaces;
  model.NWAVE = kWavelengths;
  model.D[0] = 10;
  for (int e = 0; e < 29; ++e) {
    const int front = 1 + 2 * e;
    const double power = (e % 2 == 0) ? 0.004 : -0.002;
    model.CURV[front] = power;
    model.CURV[front + 1] = -power;
    model.D[front] = 3;
    model.D[front + 1] = 5;
    for (int w = 0; w < kWavelengths; ++w) {
      model.NTAB[w][front] = 1.52 + 0.002 * w + 0.01 * (e % 3);
      model.NTAB[w][front + 1] = 1;
    }
  }
  for (int w = 0; w < kWavelengths; ++w) {
    model.NTAB[w][0] = 1;
    model.NTAB[w][kSurfaces - 1] = 1;
    model.WAVE[w] = 450 + 20 * w;
    model.WGT[w] = 1;
  }
  int variables = 0;
  for (int k = 1; k <= kSurfaces - 2 && variables < 20; k += 3) {
    std::strcpy(model.TAG[k], "V");
    model.VARIDX[k] = variables++;
  }
  model.NVAR = variables;
  model.NRAY = kRays;
  model.DELTA = 1e-6;
  model.WPOS = 1;
  model.WANG = 0.1;
  for (int r = 0; r < kRays; ++r) {
    model.X0[r] = 0.05 * (r % 8) - 0.2;
    model.Y0[r] = 0.04 * (r / 8) - 0.1;
    model.U0[r] = 0.001 * (r % 5);
    model.V0[r] = -0.001 * (r % 3);
  }
  model.NINNER = 1;
  model.DI1 = 20;
  model.DI2 = 40;
  model.DSTEP = 0.05;
  optics::compute_vertex_positions();
}

struct Measurement {
  double seconds;
  double check;  // a digest of the results, to show all paths agree
};

double digest() {
  double sum = model.E + model.Xa + model.Ys;
  for (int t = 1; t <= model.NVAR; ++t) sum += numerics::linear_system.SOL[t];
  return sum;
}

template <typename Work>
Measurement measure(const bench::SpeedSetting& setting, int repetitions, Work work) {
  double best = 1e300;
  double check = 0;
  for (int i = 0; i < repetitions; ++i) {
    build_large_system();
    bench::apply(setting);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(end - start).count());
    check = digest();
    benchmark::DoNotOptimize(check);
  }
  return Measurement{best, check};
}

void curvature_step() {
  double WORK[optics::kSurfaceCapacity];
  std::memcpy(WORK, model.CURV, sizeof WORK);
  optimise::gauss_newton_curvature_step(WORK);
}

void spacing_step() {
  double WORK[optics::kSurfaceCapacity];
  std::memcpy(WORK, model.D, sizeof WORK);
  optimise::gauss_newton_spacing_step(WORK);
}

// The 25 merit evaluations of one cycle of the two-spacing search.
void two_spacing_cycle() {
  double WORK[optics::kSurfaceCapacity] = {};
  double T[optics::kSurfaceCapacity];
  std::memcpy(T, model.D, sizeof T);
  const double s = model.DSTEP;
  for (int a = 0; a < 5; ++a) {
    T[model.DI1] = (a - 2) * s + model.D[model.DI1];
    for (int b = 0; b < 5; ++b) {
      T[model.DI2] = (b - 2) * s + model.D[model.DI2];
      optimise::evaluate_spacing_merit(WORK, T);
    }
  }
}

template <typename Work>
void report(const char* name, int repetitions, Work work) {
  const Measurement p = measure(bench::kPlain, repetitions, work);
  const Measurement q = measure(bench::kOneThread, repetitions, work);
  const Measurement c = measure(bench::kAllCores, repetitions, work);
  const bool same = std::memcmp(&p.check, &q.check, sizeof p.check) == 0 &&
                    std::memcmp(&p.check, &c.check, sizeof p.check) == 0;
  std::printf("%-28s plain %9.4f s | 1 thread %9.4f s  speed-up %5.2fx | + %d threads %9.4f s  speed-up %6.2fx%s\n",
              name, p.seconds, q.seconds, p.seconds / q.seconds, platform::available_workers(), c.seconds,
              p.seconds / c.seconds, same ? "" : "  RESULTS DIFFER");
}

}  // namespace

int main() {
  bench::apply(bench::kAllCores);
  std::printf("large system: %d surfaces, %d wavelengths, %d rays, 20 variables; %u hardware threads\n", kSurfaces,
              kWavelengths, kRays, std::thread::hardware_concurrency());
  report("curvature step", 3, curvature_step);
  report("spacing step", 3, spacing_step);
  report("two-spacing search cycle", 1, two_spacing_cycle);
  return 0;
}
