// The engine never sets a locale, so a locale in its environment whose
// decimal point is "," changes nothing: the sheets' numbers with "." read the
// same and the reports come out byte for byte as in the "C" locale.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using test_support::ScratchDir;

#ifdef _WIN32
// The Windows C runtime takes no locale from the environment (a program starts
// in the "C" locale until it calls setlocale, which the engine never does), and
// localedef does not exist there.
TEST(LocaleIndependence, ReportsAreTheSameUnderACommaDecimalLocale) {
  GTEST_SKIP() << "locales come from the environment only with the GNU C library";
}
#else

// Sets an environment variable for the lifetime of the object, then puts the
// previous value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    const char* previous = std::getenv(name);
    had_previous_ = previous != nullptr;
    if (had_previous_) previous_ = previous;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (had_previous_) {
      setenv(name_, previous_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool had_previous_ = false;
  std::string previous_;
};

// Compiles de_DE.UTF-8 into `folder` (found through LOCPATH, so the system's
// locales stay as they are); true when a program that takes its locale from
// the environment then gets "," as its decimal point. The probe runs in a
// child process, so this process's locale is never touched.
bool build_comma_locale(const ScratchDir& folder) {
  const std::string build = "localedef -c -i de_DE -f UTF-8 '" + folder.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(build.c_str()) == -1) return false;
  const std::string probe = "LOCPATH='" + folder.path() + "' LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null";
  std::FILE* output = popen(probe.c_str(), "r");
  if (output == nullptr) return false;
  char point[16] = {};
  const bool read = std::fgets(point, sizeof point, output) != nullptr;
  pclose(output);
  return read && std::string(point) == ",\n";
}

TEST(LocaleIndependence, ReportsAreTheSameUnderACommaDecimalLocale) {
  ScratchDir locales;
  if (!build_comma_locale(locales)) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";

  ScopedEnvironment path("LOCPATH", locales.path());
  ScopedEnvironment all("LC_ALL", "de_DE.UTF-8");
  ScopedEnvironment lang("LANG", "de_DE.UTF-8");
  // A ray trace, a curvature optimisation (which also reads the settings
  // file) and an aberration fan, all full of decimal numbers.
  const std::vector<std::string> cases = {"j1_doublet", "j2_singlet", "j4_triplet_field"};
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    const std::string golden = std::string(LENS_GOLDEN_DIR) + "/" + name;
    ScratchDir dir;
    test_support::copy_file(golden + "/IN_FM.txt", dir.file("IN_FM.txt"));
    if (test_support::file_exists(golden + "/IN_FM2.txt")) {
      test_support::copy_file(golden + "/IN_FM2.txt", dir.file("IN_FM2.txt"));
    }
    ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
    EXPECT_TRUE(test_support::read_file(dir.file("OUT_M.xls")) ==
                test_support::read_file(golden + "/expected_OUT_M.xls"))
        << "the report differs from " << golden << "/expected_OUT_M.xls";
  }
}

#endif  // _WIN32

}  // namespace
