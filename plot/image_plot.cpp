/*
 * Turns an MTF table and a PSF grid into two SVG files. Each input is either a named file read
 * whole or the text of an analysis run in this process; both routes end in the same kind of
 * string, so one parser per picture serves both. Failures to open, analyse, parse or draw travel
 * as exceptions to one handler, while write failures go straight into the outcome.
 */
#include "plot/image_plot.h"

#include <cstdio>
#include <stdexcept>

#include "image/image_tool.h"
#include "platform/file_access.h"
#include "plot/draw/mtf_picture.h"
#include "plot/draw/psf_picture.h"
#include "plot/read/image_tables.h"

namespace plot {

namespace {

std::string read_whole(const std::string& name) {
  const char* reason = "";
  std::FILE* file = platform::open_for_reading(name.c_str(), &reason);
  if (file == nullptr) throw std::runtime_error("cannot open \"" + name + "\": " + reason);
  std::string text;
  unsigned char buffer[4096];
  bool failed = false;
  std::size_t count;
  // A count of 0 ends the loop whether or not the read failed, so the flag decides afterwards. It
  // is tested after the close, which releases the file on both paths.
  while ((count = platform::read_bytes(file, buffer, sizeof buffer, failed)) > 0) {
    text.append(reinterpret_cast<const char*>(buffer), count);
  }
  platform::close_file(file);
  if (failed) throw std::runtime_error("cannot read \"" + name + "\"");
  return text;
}

// lens-image's output for mtf or psf, run here.
std::string analysed(bool psf) {
  std::string table, grid;
  if (image::image_tables(psf, table, grid, stderr) != image::kImagePrinted) {
    throw std::runtime_error(std::string("lens-image could not analyse the prescription for the ") +
                             (psf ? "PSF" : "MTF"));
  }
  return psf ? grid : table;
}

}  // namespace

PlotOutcome plot_image_quality(const std::string& mtf_table_file, const std::string& psf_grid_file) {
  PlotOutcome outcome;
  std::string mtf_svg, psf_svg;
  try {
    const std::string mtf_text = mtf_table_file.empty() ? analysed(false) : read_whole(mtf_table_file);
    mtf_svg = draw_mtf(read_mtf_table(mtf_text), "Diffraction MTF (lens-image)");
    const std::string psf_text = psf_grid_file.empty() ? analysed(true) : read_whole(psf_grid_file);
    psf_svg = draw_psf(read_psf_grid(psf_text), "PSF (lens-image)");
  } catch (const std::exception& e) {
    outcome.status = 1;
    outcome.problem = e.what();
    return outcome;
  }
  // The pairs hold pointers, so the loop does not copy the SVG texts.
  for (const auto& [name, svg] : {std::pair<const char*, const std::string*>{"mtf.svg", &mtf_svg},
                                  std::pair<const char*, const std::string*>{"psf.svg", &psf_svg}}) {
    const char* reason = "";
    if (!platform::write_whole_file(name, svg->data(), svg->size(), &reason)) {
      outcome.status = 1;
      outcome.problem = std::string("cannot write \"") + name + "\": " + reason;
      return outcome;
    }
    // Listed only once its write has succeeded, so a failure on the second file still reports the
    // first.
    outcome.written.push_back(name);
  }
  return outcome;
}

}  // namespace plot
