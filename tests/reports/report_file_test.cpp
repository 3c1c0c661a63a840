// The report file itself: CR LF line ends, the Shift_JIS headings, a report
// that cannot be created or written, and one report per run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "reports/aberration_job.h"
#include "reports/ray_trace_job.h"
#include "reports/report_file.h"
#include "report_fixtures.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace report_fixtures;
using namespace test_support;
using reports::NumberFormat;

// Every line feed comes after a carriage return, and every carriage return
// before a line feed.
void expect_only_crlf_line_ends(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare carriage return at byte " << i;
    }
  }
}

TEST(ReportFile, EveryLineEndIsCarriageReturnLineFeed) {
  ScratchDir dir;
  dir.enter();
  {
    reports::Report report;
    report.create();
    report.text("a\tb\n").number(NumberFormat::Fixed, 1.0).line_end().text("\n\n");
    report.text("no end").tab();
    report.close();
  }
  EXPECT_EQ(read_file("OUT_M.xls"), "a\tb\r\n1.000000\r\n\r\n\r\nno end\t");
}

TEST(ReportFile, ALongReportIsWrittenCompleteAndInOrder) {
  ScratchDir dir;
  dir.enter();
  std::string expected;
  {
    reports::Report report;
    report.create();
    for (int i = 0; i < 20000; ++i) {
      report.integer(i).tab().number(NumberFormat::Exponent, i * 0.5).line_end();
      expected += std::to_string(i) + "\t" + cell("%E", i * 0.5) + "\r\n";
    }
    // Closed by the destructor.
  }
  EXPECT_EQ(read_file("OUT_M.xls"), expected);
}

TEST(ReportFile, CreatingReplacesAnEarlierReport) {
  ScratchDir dir;
  dir.enter();
  write_file("OUT_M.xls", std::string(5000, 'x'));
  reports::Report report;
  report.create();
  report.text("new\n");
  report.close();
  report.close();  // a second close does nothing
  EXPECT_EQ(read_file("OUT_M.xls"), "new\r\n");
}

TEST(ReportFile, JobReportsUseOnlyCrLfLineEnds) {
  for (void (*job)() : {reports::run_ray_trace_job, reports::run_aberration_job}) {
    load_system(singlet(), {486.1, 656.3});
    set_central_ray(0.5, 0.25, 0.01, 0.02);
    set_scan(1, 3, 4.0, 0.0);
    const JobRun run = run_job(job);
    ASSERT_FALSE(run.report.empty());
    expect_only_crlf_line_ends(run.report);
    EXPECT_EQ(run.report.substr(run.report.size() - 2), "\r\n");
    EXPECT_EQ(run.errors, "");
  }
}

// The headings as code page 932 bytes: 波長 94 67 92 B7, （ 81 69, ） 81 6A,
// 中心光束の軌跡, スポットダイアグラム, 次.
TEST(ReportFile, HeadingsAreShiftJisBytes) {
  const std::string wavelength = "\x94\x67\x92\xB7";
  const std::string open = "\x81\x69";
  const std::string close = "\x81\x6A";
  const std::string central = "\x92\x86\x90\x53\x8C\xF5\x91\xA9\x82\xCC\x8B\x4F\x90\xD5";
  const std::string spot = "\x83\x58\x83\x7C\x83\x62\x83\x67\x83\x5F\x83\x43\x83\x41\x83\x4F\x83\x89\x83\x80";
  const std::string order = "\x8E\x9F";

  load_system(singlet(), {587.6, 656.3});
  set_scan(1, 1, 1.0, 0.0);
  const auto job1 = report_lines(run_job(reports::run_ray_trace_job).report);
  ASSERT_GT(job1.size(), 24u);
  EXPECT_EQ(job1[0], wavelength + "1" + open + central + close);
  EXPECT_EQ(job1[21], "");
  EXPECT_EQ(job1[22], wavelength + "1" + open + spot + close + "\t\t\t5");
  const std::size_t second = 22 + 2 + 5 + 3;
  ASSERT_GT(job1.size(), second);
  EXPECT_EQ(job1[second], wavelength + "2" + open + central + close);

  load_system(singlet(), {587.6});
  set_scan(1, 3, 1.0, 0.0);
  const auto job4 = report_lines(run_job(reports::run_aberration_job).report);
  ASSERT_GT(job4.size(), 16u);
  EXPECT_EQ(job4[0], wavelength + "5.876000E+02(nm)");
  for (int m = 0; m <= 6; ++m) {
    const std::string& line = job4[2 + 7 + m];
    EXPECT_EQ(line.substr(0, 1 + order.size() + 1), std::to_string(m) + order + "\t") << line;
  }
}

// What a job leaves in the model, compared bit for bit.
struct ModelState {
  optics::RayRecord ray;
  double NCUR[optics::kSurfaceCapacity];
  double ZV[optics::kSurfaceCapacity];
  double OPL[optics::kSurfaceCapacity];
  double ABV[optics::kSurfaceCapacity];
  double SOL[numerics::kSystemCapacity];
  double B[numerics::kSystemCapacity];
  double A7[numerics::kSystemCapacity];
};

ModelState capture_state() {
  ModelState s;
  std::memcpy(&s.ray, &optics::model.ray, sizeof s.ray);
  std::memcpy(s.NCUR, optics::model.NCUR, sizeof s.NCUR);
  std::memcpy(s.ZV, optics::model.ZV, sizeof s.ZV);
  std::memcpy(s.OPL, optics::model.OPL, sizeof s.OPL);
  std::memcpy(s.ABV, optics::model.ABV, sizeof s.ABV);
  std::memcpy(s.SOL, numerics::linear_system.SOL, sizeof s.SOL);
  std::memcpy(s.B, numerics::linear_system.B, sizeof s.B);
  std::memcpy(s.A7, numerics::linear_system.A[7], sizeof s.A7);
  return s;
}

void expect_same_state(const ModelState& a, const ModelState& b) {
  EXPECT_EQ(std::memcmp(a.ray.X, b.ray.X, sizeof a.ray.X), 0);
  EXPECT_EQ(std::memcmp(a.ray.Y, b.ray.Y, sizeof a.ray.Y), 0);
  EXPECT_EQ(std::memcmp(a.ray.Z, b.ray.Z, sizeof a.ray.Z), 0);
  EXPECT_EQ(std::memcmp(a.ray.U, b.ray.U, sizeof a.ray.U), 0);
  EXPECT_EQ(std::memcmp(a.ray.V, b.ray.V, sizeof a.ray.V), 0);
  EXPECT_EQ(std::memcmp(a.ray.LFLAG, b.ray.LFLAG, sizeof a.ray.LFLAG), 0);
  EXPECT_EQ(std::memcmp(a.NCUR, b.NCUR, sizeof a.NCUR), 0);
  EXPECT_EQ(std::memcmp(a.ZV, b.ZV, sizeof a.ZV), 0);
  EXPECT_EQ(std::memcmp(a.OPL, b.OPL, sizeof a.OPL), 0);
  EXPECT_EQ(std::memcmp(a.ABV, b.ABV, sizeof a.ABV), 0);
  EXPECT_EQ(std::memcmp(a.SOL, b.SOL, sizeof a.SOL), 0);
  EXPECT_EQ(std::memcmp(a.B, b.B, sizeof a.B), 0);
  EXPECT_EQ(std::memcmp(a.A7, b.A7, sizeof a.A7), 0);
}

void load_dispersive_singlet() {
  load_system(singlet(), {486.1, 656.3});
  optics::model.NTAB[0][1] = 1.52238;
  optics::model.NTAB[1][1] = 1.51432;
  set_central_ray(0.5, -0.25, 0.01, 0.02);
  set_scan(2, 3, 0.0, 0.03);
}

// Runs `job` once with a report that can be written and once with the report
// file prepared by `spoil`; the model must come out the same bit for bit.
template <typename Spoil>
JobRun expect_job_runs_without_report(void (*job)(), Spoil spoil) {
  load_dispersive_singlet();
  const JobRun written = run_job(job);
  EXPECT_FALSE(written.report.empty());
  const ModelState expected = capture_state();

  load_dispersive_singlet();
  const JobRun spoiled = run_job(job, spoil);
  expect_same_state(expected, capture_state());
  return spoiled;
}

// A report that cannot be created (its name is taken by a folder): the job
// runs all the same and leaves the model as it would have, nothing is
// written, and one line on standard error says why.
TEST(ReportFile, AReportThatCannotBeCreatedStillRunsTheJob) {
  for (void (*job)() : {reports::run_ray_trace_job, reports::run_aberration_job}) {
    const JobRun refused = expect_job_runs_without_report(job, [](ScratchDir& dir) {
      fs::create_directory(dir.file("OUT_M.xls"));
      write_file(dir.file("OUT_M.xls/inside.txt"), "kept");
    });
    EXPECT_EQ(count_lines(refused.errors), 1) << refused.errors;
    EXPECT_NE(refused.errors.find("OUT_M.xls"), std::string::npos) << refused.errors;
  }
}

TEST(ReportFile, AFolderInTheReportsPlaceIsLeftAsItWas) {
  load_dispersive_singlet();
  ScratchDir dir;
  dir.enter();
  fs::create_directory(dir.file("OUT_M.xls"));
  ::testing::internal::CaptureStderr();
  reports::run_ray_trace_job();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_directory(dir.file("OUT_M.xls")));
  EXPECT_TRUE(fs::is_empty(dir.file("OUT_M.xls")));
  EXPECT_EQ(count_lines(errors), 1);
  int entries = 0;  // nothing else appeared beside it
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// A link in the report's place is replaced by the report, never written
// through: the device or file it names is not touched.
TEST(ReportFile, ALinkInTheReportsPlaceIsReplacedNotFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "links need privileges on Windows";
#else
  for (void (*job)() : {reports::run_ray_trace_job, reports::run_aberration_job}) {
    load_dispersive_singlet();
    const JobRun plain = run_job(job);
    load_dispersive_singlet();
    ScratchDir dir;
    dir.enter();
    write_file(dir.file("outside.txt"), "outside");
    fs::create_symlink(dir.file("outside.txt"), dir.file("OUT_M.xls"));
    ::testing::internal::CaptureStderr();
    job();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::is_symlink(dir.file("OUT_M.xls")));
    EXPECT_EQ(read_file(dir.file("OUT_M.xls")), plain.report);
    EXPECT_EQ(read_file(dir.file("outside.txt")), "outside");
  }
#endif
}

#ifndef _WIN32
// The file size limit stands for a full disk: writes fail part way.
class FileSizeLimit {
 public:
  FileSizeLimit() { getrlimit(RLIMIT_FSIZE, &saved_); }
  ~FileSizeLimit() { restore(); }
  void set(rlim_t bytes) {
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  void restore() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
    active_ = false;
  }

 private:
  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
  bool active_ = false;
};

// A report whose writes fail does not stop or change the job; the previous
// report stays as it was, and one line says why.
TEST(ReportFile, AWriteErrorKeepsThePreviousReport) {
  for (void (*job)() : {reports::run_ray_trace_job, reports::run_aberration_job}) {
    FileSizeLimit limit;
    const JobRun failed = expect_job_runs_without_report(job, [&](ScratchDir& dir) {
      write_file(dir.file("OUT_M.xls"), "previous report");
      limit.set(1000);
    });
    limit.restore();
    EXPECT_EQ(failed.report, "previous report");
    EXPECT_EQ(count_lines(failed.errors), 1) << failed.errors;
    EXPECT_NE(failed.errors.find("cannot write \"OUT_M.xls\""), std::string::npos) << failed.errors;
  }
}
#endif

// Through the real engine: the refused report still ends with the answer "2".
TEST(ReportFile, TheEngineAnswersTwoWhenTheReportCannotBeCreated) {
  ScratchDir dir;
  prescription_sheet(1, singlet(), {587.6}, Scan{1, 2, 1.0, 0.0}).save(dir.file("IN_FM.txt"));
  fs::create_directory(dir.file("OUT_M.xls"));
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(fs::is_directory(dir.file("OUT_M.xls")));
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
  const std::string errors = read_file(engine.stderr_path());
  EXPECT_EQ(count_lines(errors), 1) << errors;
  EXPECT_NE(errors.find("OUT_M.xls"), std::string::npos) << errors;
}

// A second run replaces the first report entirely, even with a shorter one.
TEST(ReportFile, ASecondRunLeavesOnlyItsOwnReport) {
  ScratchDir shared;
  prescription_sheet(1, singlet(), {486.1, 587.6, 656.3}, Scan{1, 4, 2.0, 0.0}).save(shared.file("IN_FM.txt"));
  ASSERT_EQ(run_lens_run(shared.path()), 0);
  const std::string first = read_file(shared.file("OUT_M.xls"));

  const Sheet shorter = prescription_sheet(1, singlet(), {587.6}, Scan{1, 1, 2.0, 0.0});
  shorter.save(shared.file("IN_FM.txt"));
  ASSERT_EQ(run_lens_run(shared.path()), 0);
  const std::string second = read_file(shared.file("OUT_M.xls"));

  ScratchDir fresh;
  shorter.save(fresh.file("IN_FM.txt"));
  ASSERT_EQ(run_lens_run(fresh.path()), 0);
  EXPECT_GT(first.size(), second.size());
  EXPECT_EQ(second, read_file(fresh.file("OUT_M.xls")));

  // A job 4 run after it leaves job 4's report only.
  prescription_sheet(4, singlet(), {587.6}, Scan{1, 3, 2.0, 0.0}).save(shared.file("IN_FM.txt"));
  ASSERT_EQ(run_lens_run(shared.path()), 0);
  const std::string third = read_file(shared.file("OUT_M.xls"));
  EXPECT_EQ(third.rfind("\x94\x67\x92\xB7"
                        "5.876000E+02(nm)\r\n",
                        0),
            0u);
  EXPECT_EQ(third.find("\x81\x69"), std::string::npos);  // none of job 1's headings
}

}  // namespace
