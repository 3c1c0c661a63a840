// Job 1: the four ray tables and the spot diagram of every wavelength.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "reports/ray_trace_job.h"
#include "report_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace report_fixtures;
using test_support::report_lines;
using test_support::split_cells;

using Lines = std::vector<std::string>;
using Pair = std::pair<int, int>;

std::string spot_heading(int w, long long count) {
  return std::string("\x94\x67\x92\xB7") + std::to_string(w) +
         "\x81\x69\x83\x58\x83\x7C\x83\x62\x83\x67\x83\x5F\x83\x43\x83\x41\x83\x4F\x83\x89\x83\x80\x81\x6A" + "\t\t\t" +
         std::to_string(count);
}

std::string central_heading(int w) {
  return std::string("\x94\x67\x92\xB7") + std::to_string(w) +
         "\x81\x69\x92\x86\x90\x53\x8C\xF5\x91\xA9\x82\xCC\x8B\x4F\x90\xD5\x81\x6A";
}

const char* const kTableHeader = "i\t1/R(i)\tZ(i)\tX(i)\tU(i)\tY(i)\tV(i)";
const char* const kSpotHeader = "No\tU(i)\tV(i)\tX(i)\tY(i)";

// The disc of the spot diagram, enumerated here independently: i outer, j
// inner, both ascending, i*i + j*j <= n*n.
std::vector<Pair> disc(int n) {
  std::vector<Pair> pairs;
  for (int i = -n; i <= n; ++i) {
    for (int j = -n; j <= n; ++j) {
      if (i * i + j * j <= n * n) pairs.push_back({i, j});
    }
  }
  return pairs;
}

// The spot row the report must show for the ray now in the record.
std::string spot_row(int number) {
  const optics::RayRecord& r = optics::model.ray;
  const int image = optics::model.NUMB - 1;
  return join_cells({std::to_string(number), cell("%10.6f", r.U[image]), cell("%10.6f", r.V[image]),
                     cell("%10.6f", r.X[image]), cell("%10.6f", r.Y[image])});
}

// The ray-table rows the report must show for the ray now in the record.
Lines table_rows() {
  Lines rows{kTableHeader};
  const optics::RayRecord& r = optics::model.ray;
  for (int i = 0; i < optics::model.NUMB; ++i) {
    rows.push_back(join_cells({std::to_string(i), cell("%f", optics::model.CURV[i]), cell("%f", r.Z[i]),
                               cell("%f", r.X[i]), cell("%f", r.U[i]), cell("%f", r.Y[i]), cell("%f", r.V[i])}));
  }
  return rows;
}

void trace_from(double x, double y, double u, double v) {
  optics::RayRecord& r = optics::model.ray;
  r.X[0] = x;
  r.Y[0] = y;
  r.U[0] = u;
  r.V[0] = v;
  optics::trace_ray();
}

// The start of spot ray (i, j) as the scan defines it: (i * half-width) / NSCAN
// added to the centre.
void trace_spot_ray(int i, int j) {
  const optics::OpticalModel& m = optics::model;
  const double n = m.NSCAN;
  if (m.SCANMODE == 1) {
    trace_from(i * m.SCANX / n + m.X0[0], j * m.SCANX / n + m.Y0[0], m.U0[0], m.V0[0]);
  } else {
    trace_from(m.X0[0], m.Y0[0], i * m.SCANU / n + m.U0[0], j * m.SCANU / n + m.V0[0]);
  }
}

// Finds the spot block of wavelength w: the rows after its column header.
Lines spot_rows_of(const Lines& lines, int w) {
  Lines rows;
  std::size_t at = 0;
  const std::string prefix = spot_heading(w, 0).substr(0, spot_heading(w, 0).size() - 1);
  while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) ++at;
  at += 2;
  while (at < lines.size() && !lines[at].empty()) rows.push_back(lines[at++]);
  return rows;
}

// The expected spot rows of the current model for wavelength index 0.
Lines expected_spot_rows() {
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
  Lines rows;
  int number = 0;
  for (const Pair& p : disc(optics::model.NSCAN)) {
    trace_spot_ray(p.first, p.second);
    rows.push_back(spot_row(++number));
  }
  return rows;
}

TEST(RayTraceJob, SpotOrderForNscanOne) {
  // With only surface 0 the image surface is the start plane: every spot row
  // shows the start ray, so X = i and Y = j exactly.
  load_system({{kSphere, 0.02, 10, 1.0}});
  set_scan(1, 1, 1.0, 0.0);
  const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
  const Lines rows = spot_rows_of(lines, 1);
  const Pair order[] = {{-1, 0}, {0, -1}, {0, 0}, {0, 1}, {1, 0}};
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r], join_cells({std::to_string(r + 1), "  0.000000", "  0.000000", cell("%10.6f", order[r].first),
                                   cell("%10.6f", order[r].second)}));
  }
}

// Both scan modes, several half-counts, a centre away from the axis: the rows
// follow the disc order and show the scanned start values.
TEST(RayTraceJob, SpotRowsFollowTheDiscInBothScanModes) {
  for (int mode : {1, 2}) {
    for (int nscan : {1, 2, 3, 5}) {
      SCOPED_TRACE("SCANMODE " + std::to_string(mode) + " NSCAN " + std::to_string(nscan));
      load_system({{kSphere, 0, 10, 1.0}});
      set_central_ray(0.5, -0.25, 0.01, 0.02);
      set_scan(mode, nscan, 2.0, 0.05);
      const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
      const std::vector<Pair> pairs = disc(nscan);
      EXPECT_EQ(lines[10], spot_heading(1, static_cast<long long>(pairs.size())));
      EXPECT_EQ(lines[11], kSpotHeader);
      EXPECT_EQ(spot_rows_of(lines, 1), expected_spot_rows());
      if (nscan == 2) {
        ASSERT_EQ(pairs.size(), 13u);
        EXPECT_EQ(pairs.front(), Pair(-2, 0));
        const Lines rows = spot_rows_of(lines, 1);
        const std::string first_x = mode == 1 ? cell("%10.6f", -2 * 2.0 / 2 + 0.5) : cell("%10.6f", 0.5);
        EXPECT_EQ(split_cells(rows[0])[3], first_x);
      }
    }
  }
}

// A real system: spot rows show the image surface of each traced ray.
TEST(RayTraceJob, SpotRowsShowTheImageSurface) {
  for (int mode : {1, 2}) {
    load_system(singlet());
    set_central_ray(0.1, 0.2, 0.01, -0.02);
    set_scan(mode, 2, 4.0, 0.02);
    const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
    const Lines rows = spot_rows_of(lines, 1);
    EXPECT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows, expected_spot_rows()) << "SCANMODE " << mode;
  }
}

// The whole report of two wavelengths, line by line.
TEST(RayTraceJob, ReportLayoutOfTwoWavelengths) {
  load_system(singlet(), {486.1, 656.3});
  optics::model.NTAB[0][1] = 1.52238;
  optics::model.NTAB[1][1] = 1.51432;
  optics::model.CURV[0] = 0.5;  // printed in row 0, never traced
  set_central_ray(0.5, -0.25, 0.01, 0.02);
  set_scan(1, 2, 3.0, 0.0);
  const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
  const optics::OpticalModel& m = optics::model;

  optics::compute_vertex_positions();
  Lines expected;
  for (int w = 1; w <= 2; ++w) {
    optics::load_wavelength(w - 1);
    expected.push_back(central_heading(w));
    const double starts[4][4] = {{0.5, -0.25, 0.01, 0.02},
                                 {0.5 + 3.0, -0.25, 0.01, 0.02},
                                 {0.5 - 3.0, -0.25, 0.01, 0.02},
                                 {0.5, -0.25, 0.01, 0.02}};
    for (const auto& s : starts) {
      trace_from(s[0], s[1], s[2], s[3]);
      for (const std::string& row : table_rows()) expected.push_back(row);
    }
    expected.push_back("");
    expected.push_back(spot_heading(w, 13));
    expected.push_back(kSpotHeader);
    int number = 0;
    for (const Pair& p : disc(2)) {
      trace_spot_ray(p.first, p.second);
      expected.push_back(spot_row(++number));
    }
    for (int e = 0; e < 3; ++e) expected.push_back("");
  }
  EXPECT_EQ(lines, expected);
  // One wavelength is 1 + 4 * (1 + NUMB) + 3 + 13 + 3 lines.
  EXPECT_EQ(lines.size(), 2u * (1 + 4 * (1 + m.NUMB) + 3 + 13 + 3));
  EXPECT_EQ(split_cells(lines[2])[1], "0.500000");  // row 0 prints CURV[0]
  EXPECT_EQ(split_cells(lines[2])[2], "0.000000");  // Z[0]
  EXPECT_NE(lines[5], lines[40 + 5]);               // the image row: the wavelengths trace differently
}

TEST(RayTraceJob, NegativeHalfCountGivesCountZeroAndNoRows) {
  for (int nscan : {-1, -3, INT_MIN}) {
    load_system(singlet());
    set_scan(1, nscan, 1.0, 0.0);
    const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
    ASSERT_EQ(lines.size(), 1u + 4 * 5 + 3 + 3) << nscan;
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], spot_heading(1, 0));
    EXPECT_EQ(lines[23], kSpotHeader);
    EXPECT_EQ(lines[24], "");
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(lines[26], "");
  }
}

// NSCAN = 0 scans no shift: the one spot row is the central ray's image.
TEST(RayTraceJob, ZeroHalfCountGivesTheCentralRay) {
  for (int mode : {1, 2}) {
    load_system(singlet());
    set_central_ray(0.3, -0.2, 0.01, 0.015);
    set_scan(mode, 0, 2.0, 0.05);
    const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
    optics::compute_vertex_positions();
    optics::load_wavelength(0);
    trace_from(0.3, -0.2, 0.01, 0.015);
    ASSERT_EQ(lines.size(), 1u + 4 * 5 + 3 + 1 + 3);
    EXPECT_EQ(lines[22], spot_heading(1, 1));
    EXPECT_EQ(lines[24], spot_row(1)) << "SCANMODE " << mode;
    EXPECT_EQ(lines[24].find("nan"), std::string::npos);
  }
}

// Any other scan mode: the edge rays scan U, the spot rows all repeat the
// central ray, and the count is the disc's.
TEST(RayTraceJob, OtherScanModesScanUForEdgeRaysAndRepeatTheCentralRay) {
  for (int mode : {0, 3, -1}) {
    SCOPED_TRACE("SCANMODE " + std::to_string(mode));
    load_system(singlet());
    set_central_ray(0.3, -0.2, 0.01, 0.015);
    set_scan(mode, 2, 2.0, 0.05);
    const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
    optics::compute_vertex_positions();
    optics::load_wavelength(0);
    trace_from(0.3, -0.2, 0.01 + 0.05, 0.015);
    const Lines ray2 = table_rows();
    trace_from(0.3, -0.2, 0.01 - 0.05, 0.015);
    const Lines ray3 = table_rows();
    trace_from(0.3, -0.2, 0.01, 0.015);
    EXPECT_EQ(Lines(lines.begin() + 6, lines.begin() + 11), ray2);
    EXPECT_EQ(Lines(lines.begin() + 11, lines.begin() + 16), ray3);
    EXPECT_EQ(lines[22], spot_heading(1, 13));
    for (int r = 1; r <= 13; ++r) EXPECT_EQ(lines[23 + r], spot_row(r));
  }
}

TEST(RayTraceJob, NoWavelengthsOrNoSurfacesGiveAnEmptyReport) {
  struct Case {
    int numb;
    int nwave;
  };
  for (const Case c : {Case{4, 0}, Case{4, -1}, Case{0, 1}, Case{-2, 1}, Case{0, 0}}) {
    load_system(singlet());
    optics::model.NUMB = c.numb;
    optics::model.NWAVE = c.nwave;
    set_scan(1, 2, 1.0, 0.0);
    const JobRun run = run_job(reports::run_ray_trace_job, [](test_support::ScratchDir& dir) {
      test_support::write_file(dir.file("OUT_M.xls"), "an earlier report\r\n");
    });
    EXPECT_TRUE(run.report_exists) << c.numb << " " << c.nwave;
    EXPECT_EQ(run.report, "") << c.numb << " " << c.nwave;
  }
}

// NUMB = 1: each table is its header and the row of surface 0; the spot rows
// show the start rays themselves.
TEST(RayTraceJob, OneSurfaceShowsTheStartRay) {
  load_system({{kSphere, 0.25, 10, 1.0}});
  set_central_ray(0.5, -0.25, 0.125, -0.0625);
  set_scan(2, 1, 0.0, 0.5);
  const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
  ASSERT_EQ(lines.size(), 1u + 4 * 2 + 3 + 5 + 3);
  EXPECT_EQ(lines[1], kTableHeader);
  EXPECT_EQ(lines[2], "0\t0.250000\t0.000000\t0.500000\t0.125000\t-0.250000\t-0.062500");
  EXPECT_EQ(lines[4], "0\t0.250000\t0.000000\t0.500000\t0.625000\t-0.250000\t-0.062500");
  EXPECT_EQ(lines[6], "0\t0.250000\t0.000000\t0.500000\t-0.375000\t-0.250000\t-0.062500");
  EXPECT_EQ(lines[8], lines[2]);
  // (i, j) = (-1, 0): U = -0.5 + 0.125.
  EXPECT_EQ(lines[12], "1\t -0.375000\t -0.062500\t  0.500000\t -0.250000");
  EXPECT_EQ(lines[14], "3\t  0.125000\t -0.062500\t  0.500000\t -0.250000");
}

// An ideal lens met with U = +0 gives X = -(sin(+0) * D) = -0, printed with
// its sign in the table and in the spot row.
TEST(RayTraceJob, NegativeZeroIsPrintedWithItsSign) {
  load_system({{kSphere, 0, 50, 1.0}, {kIdeal, 0, 0, 1.0}});
  set_central_ray(1.0, 0.0, 0.0, 0.0);
  set_scan(1, 0, 1.0, 0.0);
  const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
  const auto row1 = split_cells(lines[3]);
  ASSERT_EQ(row1.size(), 7u);
  EXPECT_EQ(row1[3], "-0.000000");  // X(1)
  EXPECT_EQ(row1[5], "-0.000000");  // Y(1): -(sin(+0) * 50) as well
  EXPECT_EQ(row1[4], cell("%f", std::asin(1.0 / 50)));
  const auto spot = split_cells(lines[1 + 4 * 3 + 3]);
  ASSERT_EQ(spot.size(), 5u);
  EXPECT_EQ(spot[3], " -0.000000");
}

// A ray that misses a sphere carries not-a-number on; every row keeps its
// seven (table) or five (spot) cells.
TEST(RayTraceJob, AMissedSurfacePrintsNanInFullRows) {
  load_system({{kSphere, 0, 10, 1.0}, {kSphere, 1.0, 5, 1.5}, {kSphere, 0, 0, 1.0}});
  set_central_ray(5.0, 0.0, 0.0, 0.0);  // 5 mm off axis, the sphere has radius 1 mm
  set_scan(1, 1, 0.5, 0.0);
  const Lines lines = report_lines(run_job(reports::run_ray_trace_job).report);
  const auto row0 = split_cells(lines[2]);
  ASSERT_EQ(row0.size(), 7u);
  EXPECT_EQ(row0[3], "5.000000");
  for (int r = 3; r <= 4; ++r) {
    const auto row = split_cells(lines[r]);
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], std::to_string(r - 2));
    // A plane is met at its vertex whatever the ray, so only surface 1 has no Z.
    EXPECT_EQ(row[2], r == 3 ? "nan" : "15.000000");
    for (int c = 3; c <= 6; ++c) EXPECT_EQ(row[c], "nan") << "row " << r << " cell " << c;
  }
  const Lines rows = spot_rows_of(lines, 1);
  ASSERT_EQ(rows.size(), 5u);
  for (const std::string& row : rows) {
    const auto cells = split_cells(row);
    ASSERT_EQ(cells.size(), 5u);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(cells[c], "       nan");
  }
}

// The disc count, against independent exact values (a brute-force count
// for small n, and the lattice-point counts of the circle for large n).
TEST(SpotCount, MatchesTheLatticePointsOfTheDisc) {
  for (int n = 0; n <= 60; ++n)
    EXPECT_EQ(reports::count_spot_rays(n), static_cast<unsigned long long>(disc(n).size())) << n;
  const std::pair<int, unsigned long long> known[] = {
      {-1, 0},
      {-5, 0},
      {INT_MIN, 0},
      {10, 317},
      {100, 31417},
      {1000, 3141549},
      {46340, 6746241589ULL},  // n*n still fits 32 bits
      {46341, 6746532597ULL},  // n*n no longer does
      {65536, 13493036169ULL},
      {1000000, 3141592649625ULL},
  };
  for (const auto& k : known) EXPECT_EQ(reports::count_spot_rays(k.first), k.second) << k.first;
}

TEST(SpotCount, IntegerSquareRootOverTheWholeRangeOfTheDisc) {
  const long long big = INT_MAX;  // the largest half-count
  const std::pair<long long, long long> cases[] = {
      {-5, 0},
      {0, 0},
      {1, 1},
      {2, 1},
      {3, 1},
      {4, 2},
      {46341LL * 46341 - 1, 46340},
      {46341LL * 46341, 46341},
      {999999999999999999LL, 999999999},
      {1000000000000000000LL, 1000000000},
      {big * big - 1, big - 1},
      {big * big, big},
      {(big + 1) * (big + 1) - 1, big},
      {(big + 1) * (big + 1), big + 1},  // 2^62
      // Around squares where the double root rounds the wrong way.
      {94906265LL * 94906265 - 1, 94906264},
      {94906265LL * 94906265, 94906265},
      {67108865LL * 67108865 - 1, 67108864},
      // The highest squares below the range where (root + 1)^2 itself overflows.
      {3037000498LL * 3037000498 - 1, 3037000497},
      {3037000499LL * 3037000499 - 1, 3037000498},
  };
  for (const auto& c : cases) {
    const long long root = reports::integer_square_root(c.first);
    EXPECT_EQ(root, c.second) << c.first;
  }
}

// The largest NSCAN has about pi * 2^62 = 1.449e19 spot rays, more than a
// signed 64-bit count holds: the exact count is 14488038902661119969.
TEST(SpotCount, LargestHalfCountDoesNotOverflowTheCount) {
  const unsigned long long count = reports::count_spot_rays(INT_MAX);
  EXPECT_EQ(count, 14488038902661119969ULL);
  EXPECT_GT(count, reports::count_spot_rays(46341));
}

// At the top of its range the square root's check of (root + 1)^2 would
// overflow; it must still return the root.
TEST(SpotCount, IntegerSquareRootAtTheTopOfItsRange) {
  EXPECT_EQ(reports::integer_square_root(3037000499LL * 3037000499LL), 3037000499LL);
  EXPECT_EQ(reports::integer_square_root(LLONG_MAX), 3037000499LL);
}

}  // namespace
