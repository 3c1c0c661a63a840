// The math functions compiled from the GNU C library's sources give the
// system library's results bit for bit. A short run: two million arguments
// a function, the edge values included; bench_math_functions_benchmark runs
// the long one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#if defined(__linux__) && defined(LENS_GLIBC_MATH_COMPILED)
#include "support/math_comparison.h"

namespace {

constexpr std::uint64_t kArgumentsPerFunction = 2000000;

TEST(GlibcMath, TheEngineCallsItsOwnCompiledFunctionsNotTheSystemLibrary) {
  // Otherwise the comparison below would compare the library with itself.
  ASSERT_NE(test_support::system_math_symbol("sin"), nullptr) << dlerror();
  EXPECT_NE(reinterpret_cast<void*>(&::sin), test_support::system_math_symbol("sin"));
  EXPECT_NE(reinterpret_cast<void*>(&::tan), test_support::system_math_symbol("tan"));
  EXPECT_NE(reinterpret_cast<void*>(&::pow), test_support::system_math_symbol("pow"));
}

TEST(GlibcMath, EveryFunctionEqualsTheSystemLibraryBitForBit) {
  std::uint64_t seed = 29;
  for (const test_support::MathFunction& function : test_support::math_functions()) {
    SCOPED_TRACE(function.name);
    const test_support::MathComparison result = test_support::compare_with_system(function, kArgumentsPerFunction,
                                                                                  seed++);
    ASSERT_TRUE(result.system_found) << "the system library has no " << function.name;
    EXPECT_EQ(result.arguments, kArgumentsPerFunction);
    EXPECT_EQ(result.differences, 0u);
    for (const std::string& example : result.examples) ADD_FAILURE() << example;
  }
}

TEST(GlibcMath, TheEdgeValuesAreAmongTheArguments) {
  // The fixed edges come first in every run, whatever the count.
  const std::vector<double>& edges = test_support::MathArguments::edge_values();
  bool subnormal = false, negative_zero = false, not_a_number = false, infinite = false;
  for (double value : edges) {
    subnormal = subnormal || std::fpclassify(value) == FP_SUBNORMAL;
    negative_zero = negative_zero || (value == 0.0 && std::signbit(value));
    not_a_number = not_a_number || std::isnan(value);
    infinite = infinite || std::isinf(value);
  }
  EXPECT_TRUE(subnormal && negative_zero && not_a_number && infinite);
  EXPECT_LT(edges.size() * edges.size(), kArgumentsPerFunction);
}

// The compiled functions leave out the C library's rounding-mode guard,
// which changes no result while the mode is round-to-nearest: no source of
// the engine or its tools may set another mode.
TEST(GlibcMath, NoSourceChangesTheRoundingMode) {
  namespace fs = std::filesystem;
  const std::regex setter(R"(\b(fesetround|fesetenv|feupdateenv|fesetmode|_controlfp|_controlfp_s|_mm_setcsr)\s*\()");
  std::vector<std::string> setters;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(LENS_SOURCE_DIR)) {
    const std::string path = entry.path().generic_string();
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".c")) continue;
    if (path.find("/build") != std::string::npos || path.find("/.git/") != std::string::npos) continue;
    std::ifstream file(entry.path());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (std::regex_search(text, setter) && path.find("glibc_math_test") == std::string::npos) setters.push_back(path);
  }
  EXPECT_TRUE(setters.empty()) << "sets the rounding mode: " << (setters.empty() ? "" : setters.front());
}

}  // namespace
#else
TEST(GlibcMath, TheEngineUsesTheSystemLibrary) {
  GTEST_SKIP() << "the math functions are the C library's own here (see cmake/glibc-math.cmake)";
}
#endif
