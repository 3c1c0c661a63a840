/*
 * Turns one Lens or Settings description into either fields of the process-wide model or the cells
 * of a sheet. The load functions assign straight into optics::model, while the sheet functions
 * build a Sheet that the save functions write into a scratch folder. Both routes spell out the
 * same values separately, so a field added to one has to be added to the other for tests of either
 * kind to see the same system.
 */
#include "support/lens_fixture.h"

#include <cstring>

namespace test_support {

namespace {

int count(std::size_t size) { return static_cast<int>(size); }

}  // namespace

// Entries past the new surface and wavelength counts keep their earlier values, so a caller that
// needs a clean model resets it first, as report_fixtures::load_system does.
void load_lens(const Lens& lens) {
  optics::OpticalModel& m = optics::model;
  m.JOB = lens.job;
  m.SCANMODE = lens.scan_mode;
  m.NSCAN = lens.nscan;
  m.SCANX = lens.scanx;
  m.SCANU = lens.scanu;
  // The central ray shares slot 0 with the first ray of load_ray_set, so whichever loader runs
  // last decides it; an empty ray set leaves it alone.
  m.X0[0] = lens.x0;
  m.Y0[0] = lens.y0;
  m.U0[0] = lens.u0;
  m.V0[0] = lens.v0;
  m.NUMB = count(lens.surfaces.size());
  m.NWAVE = count(lens.waves.size());
  m.DI1 = lens.di1;
  m.DI2 = lens.di2;
  for (int k = 0; k < m.NUMB; ++k) {
    const LensSurface& s = lens.surfaces[k];
    m.KIND[k] = s.kind;
    m.CURV[k] = s.curv;
    m.D[k] = s.d;
    m.SX[k] = s.sx;
    m.SY[k] = s.sy;
    // strncpy fills the rest of its count with zeros, so a short tag also wipes what a longer one
    // left there.
    std::strncpy(m.TAG[k], s.tag.c_str(), optics::kTagMaxCopied);
    m.LINK[k] = s.link;
    // Wavelength comes first, surface second: surface 3 at the second wavelength is NTAB[1][3].
    // Each surface needs an index for every wavelength.
    for (int w = 0; w < m.NWAVE; ++w) m.NTAB[w][k] = s.index[w];
  }
  for (int w = 0; w < m.NWAVE; ++w) {
    m.WAVE[w] = lens.waves[w];
    m.WGT[w] = lens.weights[w];
  }
}

void load_ray_set(const Settings& settings) {
  optics::OpticalModel& m = optics::model;
  m.NITER = settings.niter;
  m.DELTA = settings.delta;
  m.NRAY = count(settings.rays.size());
  m.WPOS = settings.wpos;
  m.WANG = settings.wang;
  m.NINNER = settings.ninner;
  m.NLINE = settings.nline;
  m.DSTEP = settings.dstep;
  for (int r = 0; r < m.NRAY; ++r) {
    const SetRay& ray = settings.rays[r];
    m.X0[r] = ray.x0;
    m.Y0[r] = ray.y0;
    m.U0[r] = ray.u0;
    m.V0[r] = ray.v0;
    m.XT[r] = ray.xt;
    m.YT[r] = ray.yt;
    m.UT[r] = ray.ut;
    m.VT[r] = ray.vt;
  }
}

Sheet prescription_sheet(const Lens& lens) {
  Sheet sheet;
  using namespace input;
  sheet.set(kJobCell, std::to_string(lens.job));
  sheet.set(kScanModeCell, std::to_string(lens.scan_mode)).set(kScanHalfCountCell, std::to_string(lens.nscan));
  sheet.set(kPositionHalfWidthCell, lens.scanx).set(kAngleHalfWidthCell, lens.scanu);
  sheet.set(kStartU0Cell, lens.u0).set(kStartV0Cell, lens.v0).set(kStartX0Cell, lens.x0).set(kStartY0Cell, lens.y0);
  sheet.set(kSurfaceCountCell, std::to_string(lens.surfaces.size()));
  sheet.set(kWavelengthCountCell, std::to_string(lens.waves.size()));
  sheet.set(kSearchedSpacing1Cell, std::to_string(lens.di1)).set(kSearchedSpacing2Cell, std::to_string(lens.di2));
  for (int w = 0; w < count(lens.waves.size()); ++w)
    sheet.set(index_column(w), kWavelengthRow, lens.waves[w]).set(index_column(w), kWeightRow, lens.weights[w]);
  for (int k = 0; k < count(lens.surfaces.size()); ++k) {
    const LensSurface& s = lens.surfaces[k];
    const int row = surface_row(k);
    sheet.set(kNumberColumn, row, std::to_string(k)).set(kKindColumn, row, std::to_string(s.kind));
    sheet.set(kCurvatureColumn, row, s.curv).set(kSpacingColumn, row, s.d);
    sheet.set(kDecentreXColumn, row, s.sx).set(kDecentreYColumn, row, s.sy);
    sheet.set(kTagColumn, row, s.tag).set(kLinkColumn, row, std::to_string(s.link));
    // Runs over the surface's own index list, not the wavelength count, so a shorter list just
    // leaves cells unset.
    for (int w = 0; w < count(s.index.size()); ++w) sheet.set(index_column(w), row, s.index[w]);
  }
  return sheet;
}

Sheet settings_sheet(const Settings& settings) {
  Sheet sheet;
  sheet.set(2, 2, std::to_string(settings.niter)).set(2, 3, settings.delta);
  sheet.set(2, 4, std::to_string(settings.rays.size()));
  sheet.set(2, 5, settings.wpos).set(2, 6, settings.wang);
  sheet.set(2, 7, std::to_string(settings.ninner)).set(2, 8, std::to_string(settings.nline));
  sheet.set(2, 9, settings.dstep);
  for (int r = 0; r < count(settings.rays.size()); ++r) {
    const SetRay& ray = settings.rays[r];
    // The order here fixes the columns. Column comes before row in set, so yt (c = 5) of ray 2
    // lands in column 6, row 17.
    const double values[8] = {ray.x0, ray.y0, ray.u0, ray.v0, ray.xt, ray.yt, ray.ut, ray.vt};
    for (int c = 0; c < 8; ++c) sheet.set(1 + c, 15 + r, values[c]);
  }
  return sheet;
}

void save_prescription(const ScratchDir& dir, const Lens& lens) {
  prescription_sheet(lens).save(dir.file("IN_FM.txt"));
}

void save_settings(const ScratchDir& dir, const Settings& settings) {
  settings_sheet(settings).save(dir.file("IN_FM2.txt"));
}

}  // namespace test_support
