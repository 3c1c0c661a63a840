// Runs lens-import and lens-info as a user would, and loads what they wrote.
#pragma once

#include <string>

#include "support/test_support.h"

namespace zmx_test {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// `arguments` as on a command line; the output is captured in two hidden
// files of `scratch` and removed again.
ToolRun run_import(const test_support::ScratchDir& scratch, const std::string& arguments);
ToolRun run_info(const test_support::ScratchDir& scratch, const std::string& arguments);

// The path of a sample lens file or its reference figures in tests/zmx/samples.
std::string sample_path(const std::string& name);

// Loads "IN_FM.txt" of `dir` into the engine's model with the engine's loader.
void load_prescription_from(const std::string& dir);

// The value of `quantity` at wavelength column `column` (from 0) of
// lens-info --tsv output.
double tsv_value(const std::string& tsv, const std::string& quantity, int column);

}  // namespace zmx_test
