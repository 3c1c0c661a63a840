// Shared set-up for the loader tests: a scratch folder that is the working
// directory (the loaders open plain relative names), a model that starts
// either zero or filled with recognisable old values, and a way to see what
// a load prints.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "support/test_support.h"

namespace input_test {

// The value every numeric entry holds before a load in the tests that need
// to tell entries a load wrote from entries it left alone.
constexpr double kOld = -999.25;
constexpr int kOldInt = -999;
constexpr const char* kOldTag = "old";

// Fills every field the loaders may write with kOld / kOldInt / kOldTag, as
// if an earlier load or job had left them there.
inline void fill_model_with_old_values() {
  optics::OpticalModel& m = optics::model;
  m = optics::OpticalModel{};
  m.JOB = m.NUMB = m.NWAVE = m.SCANMODE = m.NSCAN = m.DI1 = m.DI2 = m.NVAR = kOldInt;
  m.NITER = m.NRAY = m.NINNER = m.NLINE = kOldInt;
  m.SCANX = m.SCANU = m.DELTA = m.WPOS = m.WANG = m.DSTEP = kOld;
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) {
    m.KIND[k] = m.LINK[k] = m.VARIDX[k] = kOldInt;
    m.CURV[k] = m.D[k] = m.SX[k] = m.SY[k] = kOld;
    std::strcpy(m.TAG[k], kOldTag);
    for (int w = 0; w < optics::kMaxWavelengths; ++w) m.NTAB[w][k] = kOld;
    m.ASPH[k].K = kOld;
    for (double& a : m.ASPH[k].A) a = kOld;
  }
  for (int w = 0; w < optics::kMaxWavelengths; ++w) m.WAVE[w] = m.WGT[w] = kOld;
  for (int r = 0; r < optics::kMaxRays; ++r) {
    m.X0[r] = m.Y0[r] = m.U0[r] = m.V0[r] = kOld;
    m.XT[r] = m.YT[r] = m.UT[r] = m.VT[r] = kOld;
  }
}

// The names of the model's fields that differ between `before` and `after`,
// whole arrays compared byte for byte.
inline std::vector<std::string> changed_fields(const optics::OpticalModel& before, const optics::OpticalModel& after) {
  std::vector<std::string> names;
#define LENS_COMPARE_FIELD(field) \
  if (std::memcmp(&before.field, &after.field, sizeof before.field) != 0) names.push_back(#field)
  LENS_COMPARE_FIELD(JOB);
  LENS_COMPARE_FIELD(NUMB);
  LENS_COMPARE_FIELD(NWAVE);
  LENS_COMPARE_FIELD(SCANMODE);
  LENS_COMPARE_FIELD(NSCAN);
  LENS_COMPARE_FIELD(SCANX);
  LENS_COMPARE_FIELD(SCANU);
  LENS_COMPARE_FIELD(DI1);
  LENS_COMPARE_FIELD(DI2);
  LENS_COMPARE_FIELD(NVAR);
  LENS_COMPARE_FIELD(NITER);
  LENS_COMPARE_FIELD(DELTA);
  LENS_COMPARE_FIELD(NRAY);
  LENS_COMPARE_FIELD(WPOS);
  LENS_COMPARE_FIELD(WANG);
  LENS_COMPARE_FIELD(NINNER);
  LENS_COMPARE_FIELD(NLINE);
  LENS_COMPARE_FIELD(DSTEP);
  LENS_COMPARE_FIELD(E);
  LENS_COMPARE_FIELD(Xa);
  LENS_COMPARE_FIELD(Xs);
  LENS_COMPARE_FIELD(Ya);
  LENS_COMPARE_FIELD(Ys);
  LENS_COMPARE_FIELD(WSUM);
  LENS_COMPARE_FIELD(SUMX);
  LENS_COMPARE_FIELD(SUMX2);
  LENS_COMPARE_FIELD(SUMY);
  LENS_COMPARE_FIELD(SUMY2);
  LENS_COMPARE_FIELD(KIND);
  LENS_COMPARE_FIELD(CURV);
  LENS_COMPARE_FIELD(D);
  LENS_COMPARE_FIELD(SX);
  LENS_COMPARE_FIELD(SY);
  LENS_COMPARE_FIELD(TAG);
  LENS_COMPARE_FIELD(LINK);
  LENS_COMPARE_FIELD(VARIDX);
  LENS_COMPARE_FIELD(ZV);
  LENS_COMPARE_FIELD(ASPH);
  LENS_COMPARE_FIELD(NTAB);
  LENS_COMPARE_FIELD(NCUR);
  LENS_COMPARE_FIELD(WAVE);
  LENS_COMPARE_FIELD(WGT);
  LENS_COMPARE_FIELD(X0);
  LENS_COMPARE_FIELD(Y0);
  LENS_COMPARE_FIELD(U0);
  LENS_COMPARE_FIELD(V0);
  LENS_COMPARE_FIELD(XT);
  LENS_COMPARE_FIELD(YT);
  LENS_COMPARE_FIELD(UT);
  LENS_COMPARE_FIELD(VT);
  LENS_COMPARE_FIELD(ray.X);
  LENS_COMPARE_FIELD(ray.Y);
  LENS_COMPARE_FIELD(ray.Z);
  LENS_COMPARE_FIELD(ray.U);
  LENS_COMPARE_FIELD(ray.V);
  LENS_COMPARE_FIELD(ray.LFLAG);
  LENS_COMPARE_FIELD(ray.FAIL);
  LENS_COMPARE_FIELD(OPL);
  LENS_COMPARE_FIELD(ABV);
#undef LENS_COMPARE_FIELD
  return names;
}

// What one call printed: the loaders write corrections and refusals as whole
// lines on standard error and never anything on standard output.
struct Printed {
  std::vector<std::string> error_lines;
  std::string output;
};

template <typename Load>
Printed capture_printed(Load load) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  load();
  Printed printed;
  const std::string errors = testing::internal::GetCapturedStderr();
  printed.output = testing::internal::GetCapturedStdout();
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    printed.error_lines.push_back(errors.substr(start, end - start));
    start = end + 1;
  }
  return printed;
}

// Every loader test runs inside its own scratch folder with a zero model.
class LoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_.enter();
    optics::model = optics::OpticalModel{};
  }

  void save_prescription(const test_support::Sheet& sheet) const { sheet.save(dir_.file("IN_FM.txt")); }
  void save_settings(const test_support::Sheet& sheet) const { sheet.save(dir_.file("IN_FM2.txt")); }

  test_support::ScratchDir dir_;
};

}  // namespace input_test
