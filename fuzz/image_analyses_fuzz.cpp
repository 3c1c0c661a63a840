// Fuzzes lens-image's analyses on small prescriptions: the pupil bundle, the
// OTF at a shift, the FFT, the encircled energy and the tables.
//
// The input is the prescription sheet (its counts bounded as in
// fuzz_job_runs, the grid 8 samples across); each of mtf, mtf --geometric,
// psf and ee runs as lens-image runs it. Besides the sanitizers it checks
// that the tool exits 0 (printed) or 1 (refused), that a printed table has
// its header and only finite or not-a-number values, that a finite MTF and
// Strehl ratio lie in [0, 1] (up to rounding), and that one thread and two
// give the same bytes.
//
// Run it with absolute corpus and artifact paths: it works in a scratch
// folder of its own.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "image/image_tool.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "platform/worker_pool.h"

namespace {

using fuzz::fail;

constexpr fuzz::CountBound kPrescriptionBounds[] = {
    {1, 12, 6},  // NUMB
    {1, 13, 2},  // NWAVE
};

struct Run {
  int status;
  std::string out;
};

Run run_analysis(const char* analysis, bool geometric, int threads) {
  optics::model = optics::OpticalModel{};
  platform::worker_threads = threads;
  char tool[] = "lens-image", here[] = ".", grid[] = "--grid", eight[] = "8", tsv[] = "--tsv", geo[] = "--geometric";
  std::string name = analysis;
  char* argv[] = {tool, here, name.data(), grid, eight, tsv, geo};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::fopen("/dev/null", "w");
  if (out == nullptr || err == nullptr) fail("no temporary file");
  const int status = image::run_lens_image(geometric ? 7 : 6, argv, out, err);
  std::fclose(err);
  std::string text;
  std::rewind(out);
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, count);
  std::fclose(out);
  return Run{status, text};
}

void check_table(const Run& run, bool fractions) {
  if (run.status != 0 && run.status != 1) fail("lens-image exited neither 0 nor 1 on a prescription");
  if (run.status != 0) return;
  if (run.out.rfind("wavelength_nm\t", 0) != 0) fail("a table without its header");
  std::size_t line_start = run.out.find('\n') + 1;
  while (line_start < run.out.size()) {
    const std::size_t line_end = run.out.find('\n', line_start);
    if (line_end == std::string::npos) fail("a table line without its end");
    std::size_t cell = run.out.find('\t', line_start);
    bool first_value = true;
    while (cell != std::string::npos && cell < line_end) {
      const double value = std::strtod(run.out.c_str() + cell + 1, nullptr);
      if (std::isinf(value)) fail("an infinite value in a table");
      // The frequency column is no fraction.
      if (fractions && !first_value && std::isfinite(value) && (value < -1e-9 || value > 1 + 1e-9)) {
        fail("an MTF or Strehl ratio outside [0, 1]");
      }
      first_value = false;
      cell = run.out.find('\t', cell + 1);
    }
    line_start = line_end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("fuzz_image_analyses");
  platform::worker_wake_cost = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_bounded_sheet(input::kPrescriptionFile, input::kPrescriptionColumns, input::kPrescriptionRows,
                            input::kPrescriptionCellWidth, kPrescriptionBounds, data, size, true);
  const struct {
    const char* analysis;
    bool geometric;
    bool fractions;
  } analyses[] = {{"mtf", false, true}, {"mtf", true, true}, {"psf", false, true}, {"ee", false, false}};
  for (const auto& a : analyses) {
    const Run one = run_analysis(a.analysis, a.geometric, 1);
    check_table(one, a.fractions);
    const Run two = run_analysis(a.analysis, a.geometric, 2);
    if (two.status != one.status || two.out != one.out) fail("two threads changed lens-image's table");
  }
  fuzz::clear_scratch_folder();
  return 0;
}
