// What an aspheric surface costs against a sphere, as ratios:
//
//   1. per surface and ray: eight surfaces (glass and air in turn) traced as
//      spheres, as conics (K only: the closed-form root) and as conics with
//      six polynomial terms (the root refined by Newton's method), the same
//      rays every time; plain (one lane) and in lanes of kLanesPerGroup, every
//      lane's record compared bit for bit with the plain trace's;
//   2. a whole job 1 on the even-asphere singlet of tests/data/aspheres
//      (NSCAN raised), against the same sheet without its extension columns
//      (spheres), on the reference path and with every speed-up on every
//      core, every report compared byte for byte with the reference path's.
//
//   bench_asphere_benchmark [--rays N] [--nscan N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "control/job_dispatch.h"
#include "optics/lane_trace.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "speed_setting.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using optics::model;

enum class Shape { Sphere, Conic, Asphere };

// Eight curved surfaces, glass and air in turn, then the image plane.
void load_system(Shape shape) {
  model = optics::OpticalModel{};
  model.NUMB = 10;
  model.NWAVE = 1;
  const double curvatures[] = {0.0, 0.03, -0.01, 0.025, -0.02, 0.02, -0.005, 0.015, -0.03, 0.0};
  for (int k = 0; k < model.NUMB; ++k) {
    model.KIND[k] = optics::kSphere;
    model.CURV[k] = curvatures[k];
    model.D[k] = k == 0 ? 10 : 4;
    model.NTAB[0][k] = k % 2 == 1 ? 1.6 : 1.0;
    if (k == 0 || k == model.NUMB - 1 || shape == Shape::Sphere) continue;
    model.ASPH[k].K = k % 2 == 1 ? -0.8 : 0.5;
    if (shape == Shape::Asphere) {
      const double terms[] = {-1e-5, 3e-8, -5e-11, 2e-14, 1e-17, -3e-21};
      for (int t = 0; t < 6; ++t) model.ASPH[k].A[4 + 2 * t - 1] = terms[t];
    }
  }
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
}

struct Start {
  double x, y, u, v;
};

std::vector<Start> start_rays(int count) {
  std::mt19937_64 random(24);
  std::uniform_real_distribution<double> height(-4, 4);
  std::uniform_real_distribution<double> angle(-0.02, 0.02);
  std::vector<Start> rays(static_cast<std::size_t>(count));
  for (Start& s : rays) s = Start{height(random), height(random), angle(random), angle(random)};
  return rays;
}

void start(optics::RayRecord& ray, const Start& s) {
  ray.X[0] = s.x;
  ray.Y[0] = s.y;
  ray.U[0] = s.u;
  ray.V[0] = s.v;
  ray.Z[0] = 0;
}

// Nanoseconds per ray and surface, the best of five rounds; `same` turns
// false when a lane ends differently from the plain trace.
double trace_cost(const std::vector<Start>& rays, bool lanes, bool& same) {
  const optics::SurfaceView view = optics::model_surfaces();
  static optics::RayRecord records[optics::kMaxLanes];
  static optics::RayRecord alone;
  const int group = lanes ? optics::kLanesPerGroup : 1;
  double best = 1e300;
  double sink = 0;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point begin = Clock::now();
    for (std::size_t r = 0; r + static_cast<std::size_t>(group) <= rays.size(); r += static_cast<std::size_t>(group)) {
      if (lanes) {
        optics::LaneSet set;
        for (int l = 0; l < group; ++l) {
          start(records[l], rays[r + static_cast<std::size_t>(l)]);
          set.add(view, records[l]);
        }
        optics::trace_lanes(set, 0);
      } else {
        start(records[0], rays[r]);
        optics::trace_segments(view, records[0], 0);
      }
      sink += records[0].X[view.NUMB - 1];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (seconds < best) best = seconds;
  }
  if (lanes) {
    // The last group again, each lane against the plain trace.
    for (int l = 0; l < group; ++l) {
      alone = optics::RayRecord{};
      start(alone, rays[rays.size() - static_cast<std::size_t>(group) + static_cast<std::size_t>(l)]);
      optics::trace_segments(view, alone, 0);
      same = same && std::memcmp(alone.X, records[l].X, sizeof alone.X) == 0 &&
             std::memcmp(alone.U, records[l].U, sizeof alone.U) == 0;
    }
  }
  if (sink == 12345.678) std::printf(" ");
  return best * 1e9 / static_cast<double>(rays.size()) / (view.NUMB - 1);
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sheet with NSCAN set and, for `spheres`, every field past column 29 dropped.
std::string job_sheet(const std::string& sheet, int nscan, bool spheres) {
  std::string out;
  std::size_t at = 0;
  for (int line = 0; at < sheet.size(); ++line) {
    std::size_t end = sheet.find('\n', at);
    if (end == std::string::npos) end = sheet.size();
    std::string text = sheet.substr(at, end - at);
    at = end + 1;
    if (line == 3) text = "\tscan half-count\t" + std::to_string(nscan);
    if (spheres) {
      std::size_t cut = 0;
      for (int tabs = 0; cut < text.size() && tabs < 30; ++cut) tabs += text[cut] == '\t';
      if (cut < text.size()) text.resize(cut);
    }
    out += text + "\n";
  }
  return out;
}

struct JobRun {
  double seconds;
  std::string report;
};

JobRun run_job(const bench::SpeedSetting& setting) {
  JobRun best{1e300, ""};
  for (int i = 0; i < 3; ++i) {
    model = optics::OpticalModel{};
    bench::apply(setting);
    const Clock::time_point begin = Clock::now();
    control::run_requested_job();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (seconds < best.seconds) best.seconds = seconds;
    best.report = read_bytes("OUT_M.xls");
  }
  bench::apply(bench::kAllCores);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int ray_count = 200000;
  int nscan = 150;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rays") == 0) ray_count = std::max(16, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--nscan") == 0) nscan = std::max(1, std::atoi(argv[i + 1]));
  }
  bool same = true;
  const std::vector<Start> rays = start_rays(ray_count);
  std::printf("1. per ray and surface, %d rays through 8 surfaces (ns; ratio to the sphere)\n", ray_count);
  std::printf("%-36s %10s %8s %10s %8s\n", "", "plain", "ratio", "lanes", "ratio");
  double sphere_plain = 0;
  double sphere_lanes = 0;
  const struct {
    const char* name;
    Shape shape;
  } shapes[] = {{"sphere", Shape::Sphere},
                {"conic (K only)", Shape::Conic},
                {"conic + 6 terms (Newton)", Shape::Asphere}};
  for (const auto& s : shapes) {
    load_system(s.shape);
    optics::lane_tracing = true;
    const double plain = trace_cost(rays, false, same);
    const double lanes = trace_cost(rays, true, same);
    if (s.shape == Shape::Sphere) {
      sphere_plain = plain;
      sphere_lanes = lanes;
    }
    std::printf("%-36s %10.1f %8.2f %10.1f %8.2f\n", s.name, plain, plain / sphere_plain, lanes, lanes / sphere_lanes);
  }

  const std::string sheet = read_bytes(fs::path(LENS_SOURCE_DIR) /
                                       "tests/data/aspheres/even-asphere-singlet/IN_FM.txt");
  if (sheet.empty()) {
    std::fprintf(stderr, "the even-asphere singlet's sheet is missing\n");
    return 1;
  }
  const fs::path previous = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("lens-asphere-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::printf("\n2. job 1 on the even-asphere singlet, NSCAN %d, 3 wavelengths (seconds, best of 3)\n", nscan);
  std::printf("%-36s %10s %10s %8s\n", "", "--plain", "all cores", "gain");
  double times[2][2] = {};
  for (int spheres = 1; spheres >= 0; --spheres) {
    std::ofstream(dir / "IN_FM.txt", std::ios::binary) << job_sheet(sheet, nscan, spheres == 1);
    const JobRun plain = run_job(bench::kPlain);
    const JobRun fast = run_job(bench::kAllCores);
    same = same && plain.report == fast.report;
    times[spheres][0] = plain.seconds;
    times[spheres][1] = fast.seconds;
    std::printf("%-36s %10.4f %10.4f %7.2fx%s\n", spheres ? "as spheres (no extension columns)" : "aspheric",
                plain.seconds, fast.seconds, plain.seconds / fast.seconds,
                plain.report == fast.report ? "" : " REPORT DIFFERS");
  }
  std::printf("%-36s %10.2f %10.2f\n", "ratio aspheric / spheres", times[0][0] / times[1][0],
              times[0][1] / times[1][1]);
  fs::current_path(previous);
  fs::remove_all(dir);
  if (!same) {
    std::printf("a lane or a report differs from the plain trace\n");
    return 1;
  }
  return 0;
}
