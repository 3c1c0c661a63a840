// Job 4: the x- and y-fans of every wavelength, their path differences from
// the chief ray in waves, and the degree-6 fit of each fan.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "numerics/linear_solver.h"
#include "reports/aberration_job.h"
#include "reports/fan_fit.h"
#include "reports/path_lengths.h"
#include "report_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace report_fixtures;
using optics::model;
using test_support::report_lines;
using test_support::split_cells;

using Lines = std::vector<std::string>;

const std::string kWavelength = "\x94\x67\x92\xB7";
const std::string kOrder = "\x8E\x9F";
const char* const kXHeader = "U[0]\tX[NUMB-1]\tU[NUMB-1]\tAB";
const char* const kYHeader = "V[0]\tY[NUMB-1]\tV[NUMB-1]\tAB";

// Where the parts of wavelength block `w` lie, for fans of `rays` rays.
struct Block {
  int rays;
  int w;
  std::size_t start() const { return static_cast<std::size_t>(w) * (2 * rays + 21); }
  std::size_t x_row(int r) const { return start() + 2 + r; }
  std::size_t x_coefficient(int m) const { return start() + 2 + rays + m; }
  std::size_t y_row(int r) const { return start() + rays + 12 + r; }
  std::size_t y_coefficient(int m) const { return start() + 2 * rays + 12 + m; }
};

double ab_of(const std::string& row) { return std::stod(split_cells(row)[3]); }

void start_ray(double x, double y, double u, double v) {
  optics::RayRecord& r = model.ray;
  r.X[0] = x;
  r.Y[0] = y;
  r.U[0] = u;
  r.V[0] = v;
}

double sum_of_paths(int last_segment) {
  double sum = 0;
  for (int k = 0; k <= last_segment; ++k) sum += model.OPL[k];
  return sum;
}

// The rows and AB values of one fan of wavelength index w, computed here from
// the trace and the segment paths: the fan ray's path to surface NUMB-2, then
// a straight leg to the chief image point at its own z (none when the image
// surface is an ideal lens), less the chief ray's whole path.
struct Fan {
  Lines rows;
  std::vector<double> ab;
};

Fan expected_fan(bool x_fan, int w, int nscan) {
  optics::compute_vertex_positions();
  optics::load_wavelength(w);
  const int image = model.NUMB - 1;
  const int before = model.NUMB - 2;
  start_ray(model.X0[0], model.Y0[0], model.U0[0], model.V0[0]);
  optics::trace_ray();
  reports::compute_path_lengths();
  const double chief_path = sum_of_paths(model.NUMB - 2);
  const double xc = model.ray.X[image];
  const double yc = model.ray.Y[image];

  Fan fan;
  for (int j = -nscan; j <= nscan; ++j) {
    start_ray(model.X0[0], model.Y0[0], model.U0[0], model.V0[0]);
    const double n = nscan;
    if (model.SCANMODE == 2) {
      if (x_fan) model.ray.U[0] = j * model.SCANU / n + model.U0[0];
      else model.ray.V[0] = j * model.SCANU / n + model.V0[0];
    } else {
      if (x_fan) model.ray.X[0] = j * model.SCANX / n + model.X0[0];
      else model.ray.Y[0] = j * model.SCANX / n + model.Y0[0];
    }
    optics::trace_ray();
    reports::compute_path_lengths();
    double path = sum_of_paths(model.NUMB - 3);
    if (model.KIND[image] != 1) {
      const double dx = xc - model.ray.X[before];
      const double dy = yc - model.ray.Y[before];
      const double dz = model.ray.Z[image] - model.ray.Z[before];
      const double leg = std::sqrt(dx * dx + dy * dy + dz * dz);
      path = model.ray.Z[image] > model.ray.Z[before] ? path + leg : path - leg;
    }
    const double ab = (path - chief_path) * 1000000.0 / model.WAVE[w];
    const optics::RayRecord& r = model.ray;
    fan.rows.push_back(
        x_fan ? join_cells({cell("%E", r.U[0]), cell("%E", r.X[image]), cell("%E", r.U[image]), cell("%E", ab)})
              : join_cells({cell("%E", r.V[0]), cell("%E", r.Y[image]), cell("%E", r.V[image]), cell("%E", ab)}));
    fan.ab.push_back(ab);
  }
  return fan;
}

// The seven coefficient lines the fit of `ab` gives.
Lines expected_coefficients(const std::vector<double>& ab, int nscan) {
  for (std::size_t k = 0; k < ab.size(); ++k) model.ABV[k] = ab[k];
  reports::fit_fan_polynomial(nscan);
  Lines lines;
  for (int m = 0; m <= 6; ++m)
    lines.push_back(std::to_string(m) + kOrder + "\t" + cell("%E", numerics::linear_system.SOL[m + 1]));
  return lines;
}

Lines run_aberration_job() { return report_lines(run_job(reports::run_aberration_job).report); }

void load_dispersive_singlet(int mode, int nscan) {
  load_system(singlet(), {486.1, 656.3});
  model.NTAB[0][1] = 1.52238;
  model.NTAB[1][1] = 1.51432;
  set_central_ray(0.3, -0.2, 0.02, -0.01);
  set_scan(mode, nscan, 5.0, 0.03);
}

// Every row and every coefficient of both fans, both wavelengths, both scan
// modes, against the computation above.
TEST(AberrationJob, RowsAndFitsMatchAnIndependentComputation) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE("SCANMODE " + std::to_string(mode));
    const int nscan = 4;
    load_dispersive_singlet(mode, nscan);
    const Lines lines = run_aberration_job();
    const int rays = 2 * nscan + 1;
    ASSERT_EQ(lines.size(), 2u * (2 * rays + 21));
    for (int w = 0; w < 2; ++w) {
      const Block block{rays, w};
      for (bool x_fan : {true, false}) {
        const Fan fan = expected_fan(x_fan, w, nscan);
        const Lines coefficients = expected_coefficients(fan.ab, nscan);
        for (int r = 0; r < rays; ++r) {
          EXPECT_EQ(lines[x_fan ? block.x_row(r) : block.y_row(r)], fan.rows[r]) << "w " << w << " row " << r;
        }
        for (int m = 0; m <= 6; ++m) {
          EXPECT_EQ(lines[x_fan ? block.x_coefficient(m) : block.y_coefficient(m)], coefficients[m]) << "w " << w;
        }
      }
    }
  }
}

// The layout of the blocks, line by line, and the constant first column of a
// position scan.
TEST(AberrationJob, LineStructurePerWavelength) {
  const int nscan = 3;
  const int rays = 2 * nscan + 1;
  load_dispersive_singlet(1, nscan);
  const Lines lines = run_aberration_job();
  ASSERT_EQ(lines.size(), 2u * (2 * rays + 21));
  const char* headings[2] = {"4.861000E+02(nm)", "6.563000E+02(nm)"};
  for (int w = 0; w < 2; ++w) {
    const Block block{rays, w};
    EXPECT_EQ(lines[block.start()], kWavelength + headings[w]);
    EXPECT_EQ(lines[block.start() + 1], kXHeader);
    EXPECT_EQ(lines[block.y_row(0) - 1], kYHeader);
    for (int r = 0; r < rays; ++r) {
      const auto x_cells = split_cells(lines[block.x_row(r)]);
      const auto y_cells = split_cells(lines[block.y_row(r)]);
      ASSERT_EQ(x_cells.size(), 4u);
      ASSERT_EQ(y_cells.size(), 4u);
      EXPECT_EQ(x_cells[0], "2.000000E-02");   // U[0], unchanged by a position scan
      EXPECT_EQ(y_cells[0], "-1.000000E-02");  // V[0]
    }
    for (int m = 0; m <= 6; ++m) {
      for (std::size_t at : {block.x_coefficient(m), block.y_coefficient(m)}) {
        const auto cells = split_cells(lines[at]);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0], std::to_string(m) + kOrder);
      }
    }
    for (std::size_t at :
         {block.x_coefficient(7), block.x_coefficient(8), block.y_coefficient(7), block.y_coefficient(8)}) {
      EXPECT_EQ(lines[at], "");
    }
  }
  // After the last coefficient line come exactly the two empty lines.
  const std::string report = run_job(reports::run_aberration_job).report;
  ASSERT_GT(report.size(), 7u);
  EXPECT_EQ(report.substr(report.size() - 6), "\r\n\r\n\r\n");
  EXPECT_NE(report[report.size() - 7], '\n');
}

// Ray j = 0 of either fan is the chief ray; in an image space of index 1 its
// AB is 0 (exactly so on the axis, where the last leg is the axial length).
TEST(AberrationJob, ChiefRayRowHasNoAberration) {
  for (bool on_axis : {true, false}) {
    for (int mode : {1, 2}) {
      load_dispersive_singlet(mode, 3);
      if (on_axis) set_central_ray(0, 0, 0, 0);
      const Lines lines = run_aberration_job();
      const Block block{7, 0};
      optics::compute_vertex_positions();
      optics::load_wavelength(0);
      start_ray(model.X0[0], model.Y0[0], model.U0[0], model.V0[0]);
      optics::trace_ray();
      const auto x = split_cells(lines[block.x_row(3)]);
      const auto y = split_cells(lines[block.y_row(3)]);
      EXPECT_EQ(x[0], cell("%E", model.U0[0]));
      EXPECT_EQ(x[1], cell("%E", model.ray.X[3]));
      EXPECT_EQ(x[2], cell("%E", model.ray.U[3]));
      EXPECT_EQ(y[0], cell("%E", model.V0[0]));
      EXPECT_EQ(y[1], cell("%E", model.ray.Y[3]));
      EXPECT_EQ(y[2], cell("%E", model.ray.V[3]));
      if (on_axis) {
        EXPECT_EQ(x[3], "0.000000E+00");
        EXPECT_EQ(y[3], "0.000000E+00");
      } else {
        EXPECT_NEAR(std::stod(x[3]), 0, 1e-6);
        EXPECT_NEAR(std::stod(y[3]), 0, 1e-6);
      }
    }
  }
}

// Parallel rays through two planes 10 mm and 1 mm from the start: a fan ray
// at height h has the path 10 + sqrt(h^2 + 1) against the chief's 11. With
// sqrt(h^2 + 1) = 1.0005876 it is 0.0005876 mm longer: one wave at 587.6 nm.
TEST(AberrationJob, OneWaveOfExtraPathGivesABOfOne) {
  const double delta = 0.0005876;
  const double h = std::sqrt((1 + delta) * (1 + delta) - 1);
  load_system({{kSphere, 0, 10, 1.0}, {kSphere, 0, 1, 1.0}, {kSphere, 0, 0, 1.0}}, {587.6});
  set_scan(1, 3, 3 * h, 0.0);
  const Lines lines = run_aberration_job();
  const Block block{7, 0};
  for (int r : {2, 4}) {  // j = -1 and j = +1
    for (std::size_t at : {block.x_row(r), block.y_row(r)}) {
      EXPECT_NEAR(ab_of(lines[at]), 1.0, 1e-9) << lines[at];
      EXPECT_EQ(split_cells(lines[at])[3], "1.000000E+00");
    }
  }
  EXPECT_EQ(split_cells(lines[block.x_row(3)])[3], "0.000000E+00");
  EXPECT_GT(ab_of(lines[block.x_row(0)]), 1.0);
}

// An ideal lens as image surface: no last leg, and the chief path ends at
// surface NUMB-2 as well. A position scan of parallel rays then has equal
// paths everywhere (every AB and coefficient 0); an angle scan differs only
// by the inclined first segment.
TEST(AberrationJob, IdealLensImageSurfaceHasNoLastLeg) {
  const std::vector<Surface> system = {{kSphere, 0, 10, 1.5}, {kSphere, 0, 20, 1.0}, {kIdeal, 0, 0, 1.0}};
  load_system(system, {587.6});
  set_scan(1, 3, 2.0, 0.0);
  Lines lines = run_aberration_job();
  const Block block{7, 0};
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(split_cells(lines[block.x_row(r)])[3], "0.000000E+00");
    EXPECT_EQ(split_cells(lines[block.y_row(r)])[3], "0.000000E+00");
  }
  for (int m = 0; m <= 6; ++m) {
    EXPECT_EQ(std::stod(split_cells(lines[block.x_coefficient(m)])[1]), 0.0);
    EXPECT_EQ(std::stod(split_cells(lines[block.y_coefficient(m)])[1]), 0.0);
  }

  load_system(system, {587.6});
  set_scan(2, 3, 0.0, 0.06);
  lines = run_aberration_job();
  for (int r = 0; r < 7; ++r) {
    const double u = (r - 3) * 0.06 / 3 + 0.0;
    const double tU = std::tan(u);
    const double f = std::sqrt(std::tan(0.0) * std::tan(0.0) + (tU * tU + 1));
    const double ab = ((10.0 - 0.0) * 1.5 * f - 15.0) * 1000000.0 / 587.6;
    EXPECT_EQ(split_cells(lines[block.x_row(r)])[3], cell("%E", ab)) << r;
    EXPECT_EQ(split_cells(lines[block.y_row(r)])[3], cell("%E", ab)) << r;
  }
}

// An image surface at or before surface NUMB-2 along z: the last leg is
// subtracted, also when the two lie at the same z.
TEST(AberrationJob, LastLegBackwardsIsSubtracted) {
  for (double d1 : {-5.0, 0.0}) {
    load_system({{kSphere, 0, 10, 1.0}, {kSphere, 0, d1, 1.0}, {kSphere, 0, 0, 1.0}}, {587.6});
    set_scan(1, 3, 1.5, 0.0);
    const Lines lines = run_aberration_job();
    const Block block{7, 0};
    for (int r = 0; r < 7; ++r) {
      const double x = (r - 3) * 1.5 / 3 + 0.0;
      const double leg = std::sqrt((0.0 - x) * (0.0 - x) + 0.0 * 0.0 + d1 * d1);
      const double ab = ((10.0 - leg) - (10.0 + d1)) * 1000000.0 / 587.6;
      EXPECT_EQ(split_cells(lines[block.x_row(r)])[3], cell("%E", ab)) << "D[1] = " << d1 << " row " << r;
      EXPECT_EQ(split_cells(lines[block.y_row(r)])[3], cell("%E", ab)) << "D[1] = " << d1 << " row " << r;
      if (r != 3) {
        EXPECT_LT(ab, 0);
      }
    }
  }
}

// A half-count above the 50 that a fan holds is used as 50, with one line on
// standard error; the report is that of NSCAN = 50.
TEST(AberrationJob, HalfCountAboveFiftyUsesFifty) {
  load_dispersive_singlet(1, 50);
  const JobRun fifty = run_job(reports::run_aberration_job);
  EXPECT_EQ(fifty.errors, "");
  EXPECT_EQ(report_lines(fifty.report).size(), 2u * (2 * 101 + 21));
  for (int nscan : {51, 60, 100000}) {
    load_dispersive_singlet(1, nscan);
    const JobRun run = run_job(reports::run_aberration_job);
    EXPECT_EQ(run.report, fifty.report) << nscan;
    EXPECT_EQ(count_lines(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find(std::to_string(nscan)), std::string::npos) << run.errors;
  }
}

// NSCAN = 0: each fan is the chief ray alone, with AB 0; its fit divides 0 by
// 0 and prints not-a-number.
TEST(AberrationJob, ZeroHalfCountGivesTheChiefRayAndNanCoefficients) {
  load_dispersive_singlet(1, 0);
  set_central_ray(0, 0, 0, 0);
  const Lines lines = run_aberration_job();
  const Block block{1, 0};
  ASSERT_EQ(lines.size(), 2u * (2 * 1 + 21));
  EXPECT_EQ(split_cells(lines[block.x_row(0)])[3], "0.000000E+00");
  EXPECT_EQ(split_cells(lines[block.y_row(0)])[3], "0.000000E+00");
  for (int m = 0; m <= 6; ++m) {
    EXPECT_EQ(lines[block.x_coefficient(m)], std::to_string(m) + kOrder + "\tNAN");
    EXPECT_EQ(lines[block.y_coefficient(m)], std::to_string(m) + kOrder + "\tNAN");
  }
}

TEST(AberrationJob, NoImageSurfaceOrNoWavelengthsGiveAnEmptyReport) {
  struct Case {
    int numb;
    int nwave;
  };
  for (const Case c : {Case{1, 1}, Case{0, 1}, Case{-1, 1}, Case{4, 0}, Case{4, -2}}) {
    load_dispersive_singlet(1, 3);
    model.NUMB = c.numb;
    model.NWAVE = c.nwave;
    const JobRun run = run_job(reports::run_aberration_job, [](test_support::ScratchDir& dir) {
      test_support::write_file(dir.file("OUT_M.xls"), "an earlier report\r\n");
    });
    EXPECT_TRUE(run.report_exists);
    EXPECT_EQ(run.report, "") << c.numb << " " << c.nwave;
  }
}

}  // namespace
