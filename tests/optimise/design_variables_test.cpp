// Variables and pick-ups: which surfaces the four operations set, displace,
// step and list, and which they leave alone.
#include "optimise/design_variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "input/surface_labels.h"
#include "optimise/optimisation_report.h"
#include "optimise_fixtures.h"
#include "reports/report_file.h"

namespace {

using numerics::linear_system;
using optics::model;
using optimise_test::same_bits;
using reports::NumberFormat;

// Added to values between 0.001 and 0.8 in these tests, it changes the bits of each sum, so a
// surface that is skipped or wrongly moved shows up in the comparison.
constexpr double kDelta = 1e-5;

// The link matters for pick-up labels only: a "V" surface with link 1 is still a variable of its
// own.
struct Tag {
  std::string text;
  int link;
};

// Labels and links for surfaces 0..tags.size()-1 of a system of `numb`
// surfaces, numbered as a load numbers them.
void set_tags(int numb, const std::vector<Tag>& tags) {
  // The model and the linear system are process-wide, so labels, ordinals and SOL entries of an
  // earlier test would otherwise leak into this one.
  optimise_test::reset_engine_state();
  for (std::size_t k = 0; k < tags.size(); ++k) {
    // strcpy checks no length, so a label and its terminating null must fit into TAG[k].
    std::strcpy(model.TAG[k], tags[k].text.c_str());
    model.LINK[k] = tags[k].link;
  }
  // The numbering takes no arguments: surface count and labels must be in the model before it
  // runs.
  model.NUMB = numb;
  input::number_variable_surfaces();
}

// Entry j holds 100 + j, a value no tested curvature comes near, so an entry that still holds it
// was not written. The vector has full capacity because the operations receive it as a whole model
// array; entries from `count` on are zero.
std::vector<double> sentinels(int count) {
  std::vector<double> m(optics::kSurfaceCapacity);
  for (int j = 0; j < count; ++j) m[j] = 100 + j;
  return m;
}

// Only the entries that `expected` has are compared, so `actual` must be at least that long and
// anything beyond goes unchecked. The test is on bits: a last-digit rounding difference or a zero
// of the other sign fails.
void expect_same_array(const std::vector<double>& actual, const std::vector<double>& expected,
                       const std::string& what) {
  for (std::size_t j = 0; j < expected.size(); ++j) {
    EXPECT_TRUE(same_bits(actual[j], expected[j]))
        << what << ": entry " << j << " is " << actual[j] << ", expected " << expected[j];
  }
}

// What write_variable_values puts into a fresh report.
std::string listed_values(const double* work, NumberFormat format) {
  // The report is created under a fixed name in the current directory, hence the change into a
  // scratch directory first. The inner block closes and destroys the report before the file is
  // read back.
  test_support::ScratchDir dir;
  dir.enter();
  {
    reports::Report report;
    report.create();
    optimise::write_variable_values(report, work, format);
    report.close();
  }
  return test_support::read_file(dir.file("OUT_M.xls"));
}

// Ten surfaces. Variables on 2, 3, 5 and 7 (ordinals 0..3); three pick-ups of
// surface 3, one before it and two after it, one of them negated; a negated
// pick-up of 7; a pick-up on the last surface, which nothing may visit.
class TenSurfaceVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    set_tags(
        10,
        {{"", 0}, {"P", 3}, {"V", 0}, {"V", 0}, {"M", 3}, {"V", 0}, {"Pick-up of 3", 3}, {"V", 0}, {"M", 7}, {"P", 3}});
    // Each surface gets a value of its own, so a pick-up that took its own entry or a neighbour's
    // would be noticed. Surface 3 then gets 0.02, which the next test repeats as `w`.
    for (int j = 0; j < 10; ++j) work[j] = 0.001 * (j + 1);
    work[3] = 0.02;
  }

  double work[optics::kSurfaceCapacity] = {};
};

// Ordinals count from 0 in surface order, whereas the solution vector counts from 1: the variable
// with ordinal n takes SOL[n + 1].
TEST_F(TenSurfaceVariables, NumbersTheVariablesInSurfaceOrder) {
  EXPECT_EQ(model.NVAR, 4);
  EXPECT_EQ(model.VARIDX[2], 0);
  EXPECT_EQ(model.VARIDX[3], 1);
  EXPECT_EQ(model.VARIDX[5], 2);
  EXPECT_EQ(model.VARIDX[7], 3);
}

// The third argument of perturb_variable is an ordinal, not a surface: 0 is surface 2, 1 is
// surface 3 and 3 is surface 7. Surface 9 keeps 109 throughout although it is labelled as a
// pick-up of 3, because the last surface is not visited.
TEST_F(TenSurfaceVariables, ResolveAndPerturbSetExactlyTheirSurfaces) {
  const double w = 0.02;  // WORK[3], followed by surfaces 1, 4, 6 and 9
  const double w2 = work[2], w5 = work[5], w7 = work[7];
  struct Case {
    const char* name;
    std::function<void(double*)> operation;
    std::vector<double> expected;
  };
  // A negated pick-up takes the sign after the displacement: with 0.02 + 1e-5 on surface 3,
  // surface 4 gets -0.02001, not -0.01999. The expected sums are written out in full because the
  // comparison is bit for bit.
  const std::vector<Case> cases = {
      {"resolve", [&](double* m) { optimise::resolve_variables(m, work); }, {100, w, w2, w, -w, w5, w, w7, -w7, 109}},
      {"perturb surface 3 by +DELTA",
       [&](double* m) { optimise::perturb_variable(m, work, 1, kDelta); },
       {100, w + kDelta, 102, w + kDelta, -(w + kDelta), 105, w + kDelta, 107, 108, 109}},
      {"perturb surface 3 by -DELTA",
       [&](double* m) { optimise::perturb_variable(m, work, 1, -kDelta); },
       {100, w + -kDelta, 102, w + -kDelta, -(w + -kDelta), 105, w + -kDelta, 107, 108, 109}},
      {"perturb surface 3 by 0",
       [&](double* m) { optimise::perturb_variable(m, work, 1, 0); },
       {100, w, 102, w, -w, 105, w, 107, 108, 109}},
      {"perturb surface 2",
       [&](double* m) { optimise::perturb_variable(m, work, 0, -kDelta); },
       {100, 101, w2 + -kDelta, 103, 104, 105, 106, 107, 108, 109}},
      {"perturb surface 7",
       [&](double* m) { optimise::perturb_variable(m, work, 3, kDelta); },
       {100, 101, 102, 103, 104, 105, 106, w7 + kDelta, -(w7 + kDelta), 109}},
      {"perturb a variable that does not exist",
       [&](double* m) { optimise::perturb_variable(m, work, 4, kDelta); },
       {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
  };
  for (const Case& c : cases) {
    // Fresh sentinels for each case also show that a perturbation needs no earlier resolve: it
    // sets work value plus displacement and does not add to what the array holds.
    std::vector<double> m = sentinels(10);
    c.operation(m.data());
    expect_same_array(m, c.expected, c.name);
  }
}

// Since the displaced value is formed from `work`, a displacement of 0 restores the exact bits.
// Adding and then subtracting DELTA in the array itself could leave a rounding error behind.
TEST_F(TenSurfaceVariables, PerturbAfterResolveMovesOnlyOneColumn) {
  std::vector<double> m = sentinels(10);
  optimise::resolve_variables(m.data(), work);
  const std::vector<double> resolved = m;
  optimise::perturb_variable(m.data(), work, 1, kDelta);
  optimise::perturb_variable(m.data(), work, 1, 0);
  expect_same_array(m, resolved, "after +DELTA and back");
}

TEST_F(TenSurfaceVariables, ApplyStepAddsToTheVariablesOnly) {
  // Surface 2 has ordinal 0 and takes SOL[1], so its 0.003 becomes 0.503. The pick-ups on 1, 4, 6
  // and 9 keep their old work entries; they follow only when the variables are next resolved.
  linear_system.SOL[1] = 0.5;
  linear_system.SOL[2] = -0.25;
  linear_system.SOL[3] = 0.125;
  linear_system.SOL[4] = 1.0 / 64;
  linear_system.SOL[5] = 1e9;  // beyond NVAR: never added
  std::vector<double> before(work, work + optics::kSurfaceCapacity);
  optimise::apply_step(work);
  std::vector<double> expected = before;
  expected[2] = before[2] + 0.5;
  expected[3] = before[3] + -0.25;
  expected[5] = before[5] + 0.125;
  expected[7] = before[7] + 1.0 / 64;
  expect_same_array(std::vector<double>(work, work + optics::kSurfaceCapacity), expected, "apply_step");
}

// Gaps between the variables must not shift the solution: surfaces 2, 5 and 7 take SOL[1], SOL[2]
// and SOL[3], so surface 5 goes from 0.05 to 0.25. SOL[4] has no variable to go to.
TEST(DesignVariables, ApplyStepOnVariablesTwoFiveSeven) {
  set_tags(9, {{"", 0}, {"", 0}, {"V", 0}, {"P", 2}, {"", 0}, {"V", 0}, {"M", 5}, {"V", 0}, {"", 0}});
  ASSERT_EQ(model.NVAR, 3);
  double work[optics::kSurfaceCapacity] = {};
  for (int j = 0; j < 9; ++j) work[j] = 0.01 * j;
  std::vector<double> expected(work, work + optics::kSurfaceCapacity);
  linear_system.SOL[1] = 0.1;
  linear_system.SOL[2] = 0.2;
  linear_system.SOL[3] = 0.3;
  linear_system.SOL[4] = 0.4;
  expected[2] = expected[2] + 0.1;
  expected[5] = expected[5] + 0.2;
  expected[7] = expected[7] + 0.3;
  optimise::apply_step(work);
  expect_same_array(std::vector<double>(work, work + optics::kSurfaceCapacity), expected, "apply_step");
}

TEST(DesignVariables, ListingWritesOneFieldPerVariableAndNoLineEnd) {
  // Surface 8 is also labelled "V" but is the last one, so its 1008 must not appear as a fourth
  // field. Each listed value ends in a tab, the final one included.
  set_tags(9, {{"", 0}, {"", 0}, {"V", 0}, {"P", 2}, {"", 0}, {"V", 0}, {"M", 5}, {"V", 0}, {"V", 0}});
  double work[optics::kSurfaceCapacity] = {};
  for (int j = 0; j < 9; ++j) work[j] = 1000 + j;
  work[2] = 0.01;
  work[5] = 5;
  work[7] = -0.00125;
  EXPECT_EQ(listed_values(work, NumberFormat::General), "0.01\t5\t-0.00125\t");
  EXPECT_EQ(listed_values(work, NumberFormat::Exponent), "1.000000E-02\t5.000000E+00\t-1.250000E-03\t");
}

// The role hangs on the first byte alone. A leading space or the lead byte 0x82 of a full-width
// letter therefore makes the surface fixed, whatever follows.
TEST(DesignVariables, OnlyAnUppercaseFirstByteCounts) {
  struct Case {
    const char* tag;
    input::TagRole role;
  };
  const Case cases[] = {
      {"V", input::TagRole::Variable},     {"Variable, rest is free text", input::TagRole::Variable},
      {"v", input::TagRole::Fixed},        {" V", input::TagRole::Fixed},
      {"\x82\x75", input::TagRole::Fixed},  // full-width V in Shift_JIS
      {"\x82\x6F", input::TagRole::Fixed},  // full-width P
      {"p", input::TagRole::Fixed},        {"m", input::TagRole::Fixed},
      {"", input::TagRole::Fixed},         {"X", input::TagRole::Fixed},
      {"P", input::TagRole::PickUp},       {"Mirror image of 1", input::TagRole::NegatedPickUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("label \"") + c.tag + "\"");
    // Surface 1 is a variable in each case and surface 2 always links to it, so the label under
    // test alone decides whether surface 2 has its own value, copies 0.25, negates it or stays
    // untouched.
    set_tags(4, {{"", 0}, {"V", 0}, {c.tag, 1}, {"", 0}});
    EXPECT_EQ(input::tag_role(2), c.role);
    double work[optics::kSurfaceCapacity] = {0, 0.25, 0.5, 0.75};
    std::vector<double> m = sentinels(4);
    optimise::resolve_variables(m.data(), work);
    const double expected_m2 = c.role == input::TagRole::Variable        ? 0.5
                               : c.role == input::TagRole::PickUp        ? 0.25
                               : c.role == input::TagRole::NegatedPickUp ? -0.25
                                                                         : 102;
    EXPECT_EQ(m[2], expected_m2);
    EXPECT_EQ(m[1], 0.25);
    EXPECT_EQ(model.NVAR, c.role == input::TagRole::Variable ? 2 : 1);
    // SOL[2] is filled even when only one variable exists: surface 2 goes from 0.5 to 2.5 as a
    // variable and must ignore the entry in any other role.
    linear_system.SOL[1] = 1;
    linear_system.SOL[2] = 2;
    optimise::apply_step(work);
    EXPECT_EQ(work[1], 1.25);
    EXPECT_EQ(work[2], c.role == input::TagRole::Variable ? 2.5 : 0.5);
  }
}

// A pick-up may follow a fixed surface: surfaces 1 and 2 get plus and minus WORK[3], and surface 4
// gets WORK[0]. Surface 3 itself is fixed, so its model entry keeps 103.
TEST(DesignVariables, WithoutVariablesPickUpsStillCopyTheirSurface) {
  set_tags(6, {{"", 0}, {"P", 3}, {"M", 3}, {"", 0}, {"P", 0}, {"", 0}});
  ASSERT_EQ(model.NVAR, 0);
  double work[optics::kSurfaceCapacity] = {0.5, 0.1, 0.2, 0.02, 0.4, 0.6};
  std::vector<double> m = sentinels(6);
  optimise::resolve_variables(m.data(), work);
  expect_same_array(m, {100, 0.02, -0.02, 103, 0.5, 105}, "resolve");

  // Nonzero everywhere, so that a step taken by mistake would change `work`.
  for (int k = 0; k <= 6; ++k) linear_system.SOL[k] = 7;
  const std::vector<double> before(work, work + optics::kSurfaceCapacity);
  optimise::apply_step(work);
  expect_same_array(std::vector<double>(work, work + optics::kSurfaceCapacity), before, "apply_step");
  EXPECT_EQ(listed_values(work, NumberFormat::General), "");
}

// The visited surfaces stop before NUMB - 1, so a single surface counts as the last one and is
// left alone, and a count of zero or below gives an empty range.
TEST(DesignVariables, AtMostOneSurfaceNothingIsVisited) {
  for (int numb : {1, 0, -1}) {
    SCOPED_TRACE("NUMB = " + std::to_string(numb));
    set_tags(numb, {{"V", 0}, {"P", 0}, {"M", 0}});
    // Set by hand so that surface 0 matches the column perturbed below; only the surface range can
    // then keep it from being written.
    model.VARIDX[0] = 0;
    double work[optics::kSurfaceCapacity] = {0.1, 0.2, 0.3};
    std::vector<double> m = sentinels(3);
    optimise::resolve_variables(m.data(), work);
    optimise::perturb_variable(m.data(), work, 0, kDelta);
    expect_same_array(m, {100, 101, 102}, "model array");
    linear_system.SOL[1] = 1;
    optimise::apply_step(work);
    EXPECT_EQ(work[0], 0.1);
    EXPECT_EQ(listed_values(work, NumberFormat::General), "");
  }
}

// NVAR includes the last surface, so it has an ordinal and a solution entry, but perturbing its
// column changes nothing and SOL[2] is not added: WORK[3] stays 0.4.
TEST(DesignVariables, VariableOnTheLastSurfaceIsCountedButNeverVisited) {
  set_tags(4, {{"", 0}, {"V", 0}, {"", 0}, {"V", 0}});
  EXPECT_EQ(model.NVAR, 2);
  EXPECT_EQ(model.VARIDX[3], 1);
  double work[optics::kSurfaceCapacity] = {0.1, 0.2, 0.3, 0.4};
  std::vector<double> m = sentinels(4);
  optimise::resolve_variables(m.data(), work);
  optimise::perturb_variable(m.data(), work, 1, kDelta);
  expect_same_array(m, {100, 0.2, 102, 103}, "model array");
  linear_system.SOL[1] = 1;
  linear_system.SOL[2] = 2;
  optimise::apply_step(work);
  EXPECT_EQ(work[1], 1.2);
  EXPECT_EQ(work[3], 0.4);
  EXPECT_EQ(listed_values(work, NumberFormat::General), "1.2\t");
}

TEST(DesignVariables, LinkOutsideTheSystemIsFixedForAllFourOperations) {
  // With eight surfaces the valid links are 0 to 7. The links -1 and 8 lie just outside either
  // end, and the others lie far out, where using them as an index would leave the arrays.
  set_tags(8, {{"", 0}, {"V", 0}, {"P", -1}, {"M", 8}, {"P", 100}, {"M", 1000000}, {"P", INT_MIN}, {"", 0}});
  ASSERT_EQ(model.NVAR, 1);
  for (int j = 2; j <= 6; ++j) EXPECT_EQ(input::tag_role(j), input::TagRole::Fixed) << "surface " << j;
  double work[optics::kSurfaceCapacity] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
  std::vector<double> m = sentinels(8);
  optimise::resolve_variables(m.data(), work);
  expect_same_array(m, {100, 0.2, 102, 103, 104, 105, 106, 107}, "resolve");
  // No refill is needed between the passes, as each one overwrites entry 1 with 0.2 + h and must
  // leave the others alone.
  for (double h : {kDelta, -kDelta, 0.0}) {
    optimise::perturb_variable(m.data(), work, 0, h);
    expect_same_array(m, {100, 0.2 + h, 102, 103, 104, 105, 106, 107}, "perturb");
  }
  linear_system.SOL[1] = 1;
  linear_system.SOL[2] = 2;
  optimise::apply_step(work);
  expect_same_array(std::vector<double>(work, work + 8), {0.1, 1.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}, "apply_step");
  EXPECT_EQ(listed_values(work, NumberFormat::General), "1.2\t");

  testing::internal::CaptureStderr();
  optimise::report_links_outside_system();
  const std::string messages = testing::internal::GetCapturedStderr();
  // One line for each of the surfaces 2 to 6.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 5) << messages;
}

TEST(DesignVariables, NoMessageWhenEveryLinkNamesASurface) {
  // Link 4 names the last surface, which is a valid target even though that surface is never set
  // itself.
  set_tags(5, {{"", 0}, {"V", 0}, {"P", 1}, {"M", 4}, {"P", 99}});  // the last surface is not looked at
  testing::internal::CaptureStderr();
  optimise::report_links_outside_system();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DesignVariables, LinkInsideTheSystemKeepsTheWrittenRules) {
  // Surface 3 follows the fixed surface 0, whose ordinal is left over from an
  // earlier load (1); surface 4 follows the last surface, left over as 0.
  set_tags(6, {{"", 0}, {"V", 0}, {"V", 0}, {"P", 0}, {"M", 5}, {"", 0}});
  // Written after the numbering, which set_tags has already done, so these ordinals stand in for
  // the leftovers.
  model.VARIDX[0] = 1;
  model.VARIDX[5] = 0;
  double work[optics::kSurfaceCapacity] = {0.5, 0.1, 0.2, 0.3, 0.4, 0.25};
  std::vector<double> m = sentinels(6);
  optimise::resolve_variables(m.data(), work);
  expect_same_array(m, {100, 0.1, 0.2, 0.5, -0.25, 105}, "resolve");

  m = sentinels(6);
  optimise::perturb_variable(m.data(), work, 1, kDelta);
  // A pick-up moves with a column when the ordinal stored for its linked surface matches, whatever
  // that surface's own label. Surface 3 thus moves with column 1, from WORK[0] = 0.5, alongside
  // the real variable on surface 2.
  expect_same_array(m, {100, 101, 0.2 + kDelta, 0.5 + kDelta, 104, 105}, "perturb column 1");
  m = sentinels(6);
  optimise::perturb_variable(m.data(), work, 0, kDelta);
  // Likewise surface 4 follows column 0 through surface 5 and gets -(0.25 + DELTA), while surface
  // 5 itself, being the last, keeps 105.
  expect_same_array(m, {100, 0.1 + kDelta, 102, 103, -(0.25 + kDelta), 105}, "perturb column 0");
}

}  // namespace
