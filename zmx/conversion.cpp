/*
 * Turns a lens file that has already been read into the rows, start values, scan and summary of a
 * prescription in millimetres, or into a list of reasons why it cannot be imported. A converter
 * works in stages that share its members: file checks, wavelengths and media, rows, then aperture
 * and fields, and last the summary. The later stages index and divide by what the earlier ones
 * checked, so the order matters and a stage that reports problems ends the run at one of the
 * checks between them. Aperture and fields need the entrance pupil, which is computed from the
 * finished rows.
 */
#include "zmx/conversion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "glass/catalogue_search.h"
#include "input/field_rows.h"
#include "glass/dispersion.h"
#include "optics/optical_model.h"
#include "optics/surface_kinds.h"
#include "paraxial/entrance_pupil.h"
#include "paraxial/first_order.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"

namespace zmx {

namespace {

constexpr double kPi = 3.14159265358979323846;

using paraxial::shortest_text;

std::string upper(std::string text) {
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // bytes above 0x7F.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string surface_name(int k) { return "surface " + std::to_string(k); }

// The surface types the import reads.
bool supported_type(const std::string& type) {
  return type == "STANDARD" || type == "EVENASPH" || type == "ODDASPHE" || type == "PARAXIAL";
}

// What the engine cannot represent, by surface type.
std::string unsupported_type(const std::string& type) {
  std::string name;
  if (type == "COORDBRK") name = "coordinate break (COORDBRK)";
  else if (type == "DGRATING") name = "diffraction grating (DGRATING)";
  else if (type == "TOROIDAL") name = "toroidal surface (TOROIDAL)";
  else name = "surface type " + (type.size() > 40 ? type.substr(0, 40) + "..." : type);
  return name + " is not supported";
}

// Text for a cell, in ASCII: the front end reads the sheet as Shift_JIS,
// so other characters become "?" and control characters blanks; at most
// `limit` bytes.
std::string cell_text(const std::string& utf8, std::size_t limit) {
  // Each character leaves at most one byte, so the cut at the limit cannot split one. A two-byte
  // letter such as C3 A9 gives one "?" for C3 and nothing for A9.
  std::string clean;
  for (const char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20) clean += ' ';
    else if (byte < 0x80) clean += c;
    else if ((byte & 0xC0) != 0x80) clean += '?';  // one per character, at its lead byte
  }
  return clean.size() <= limit ? clean : clean.substr(0, limit);
}

// Good for one run only, because the result and the member lists are appended to and not cleared.
// It keeps references to the file and the options, which must outlive it.
class Converter {
 public:
  Converter(const LensFile& lens, const ImportOptions& options) : lens_(lens), options_(options) {}

  Conversion run() {
    check_file();
    if (!result_.problems.empty()) return result_;
    // No check stands between these two stages, so wavelength and glass problems are reported
    // together. After a wavelength problem the list may be short or empty, and the range check of
    // the glasses then covers just the wavelengths it holds.
    read_wavelengths();
    resolve_media();
    if (!result_.problems.empty()) return result_;
    build_surfaces();
    if (!result_.problems.empty()) return result_;
    set_rays();
    if (!result_.problems.empty()) return result_;
    write_summary();
    return result_;
  }

 private:
  const LensFile& lens_;
  const ImportOptions& options_;
  Conversion result_;
  double scale_ = 1;  // lens unit to mm
  int last_ = 0;      // the image surface
  // In the order of the file; the index lists of every row follow the same order, so one position
  // means one wavelength throughout.
  std::vector<double> lambda_um_;
  // Counted from 0, while the file counts from 1.
  int primary_ = 0;
  std::vector<Medium> media_;  // after each surface, as the file gives it
  // Surface 1 serves as the stop if no surface is marked.
  int stop_ = 1;
  // Differs from the surface number once a paraxial surface, which takes two rows, has been
  // passed.
  std::vector<int> row_of_;  // the sheet row of each surface of the file
  bool infinite_object_ = false;
  // Paraxial data at the primary wavelength.
  paraxial::EntrancePupil pupil_{};
  double efl_ = 0;
  double magnification_ = 0;  // of the start plane, for a finite object
  std::string aperture_text_;
  std::string ray_text_;

  Prescription& out() { return result_.prescription; }
  void problem(const std::string& text) { result_.problems.push_back(text); }

  void check_file() {
    if (!lens_.mode.empty() && lens_.mode != "SEQ")
      problem("non-sequential mode (MODE " + cell_text(lens_.mode, 20) + ")");
    if (lens_.unit == "MM") scale_ = 1;
    else if (lens_.unit == "IN") scale_ = 25.4;
    else problem("lens unit " + cell_text(lens_.unit, 20) + ": only MM and IN are read");
    const int count = static_cast<int>(lens_.surfaces.size());
    if (count < 3) {
      problem("only " + std::to_string(count) + " surfaces: an object, a surface and an image are needed");
      // The checks below need a first and a last surface, so this one cannot just be collected
      // with the others.
      return;
    }
    last_ = count - 1;
    int stops = 0;
    for (const LensSurface& s : lens_.surfaces) {
      const std::string name = surface_name(s.number);
      if (!s.has_curvature) problem(name + " has no CURV line: the file is cut short or damaged");
      if (!s.has_spacing) problem(name + " has no DISZ line: the file is cut short or damaged");
      if (!supported_type(s.type)) problem(name + ": " + unsupported_type(s.type));
      if (s.type == "PARAXIAL" && s.stop) problem(name + ": a paraxial surface as the stop");
      if (s.spacing_infinite && s.number != 0) problem(name + ": infinite spacing after it");
      if (s.stop) {
        ++stops;
        // The number is used later as a position in the surface list and in the row list, so
        // surfaces must be numbered by their place in the file.
        stop_ = s.number;
      }
    }
    if (stops > 1) problem(std::to_string(stops) + " surfaces marked STOP");
    if (stop_ == 0 || stop_ == last_) problem(surface_name(stop_) + ": the object or the image as the stop");
    const LensSurface& object = lens_.surfaces[0];
    infinite_object_ = object.spacing_infinite;
    if (!infinite_object_ && object.curvature != 0) problem("surface 0: a curved object surface");
    if (upper(lens_.surfaces[last_].glass) == "MIRROR")
      problem(surface_name(last_) + ": the image surface as a mirror");
    if (upper(object.glass) == "MIRROR") problem("surface 0: the object as a mirror");
    if (lens_.aperture == ApertureKind::None) problem("no aperture (ENPD, FNUM, OBNA or FLOA)");
  }

  void read_wavelengths() {
    // A negative count means that the file gave none, and then the number of listed wavelengths is
    // taken. The numbers must still run from 1 without a gap: with only 1, 2 and 4 listed the
    // count is 3, and wavelength 3 is reported as missing.
    const int count = lens_.wave_count >= 0 ? lens_.wave_count : static_cast<int>(lens_.wavelengths_um.size());
    if (count < 1) {
      problem("no wavelength in use");
      return;
    }
    if (count > optics::kMaxWavelengths) {
      problem(std::to_string(count) + " wavelengths: the engine holds " + std::to_string(optics::kMaxWavelengths));
      return;
    }
    for (int i = 1; i <= count; ++i) {
      const auto found = lens_.wavelengths_um.find(i);
      // Written as a negated comparison so that a NaN is refused too.
      if (found == lens_.wavelengths_um.end() || !(found->second > 0)) {
        problem("wavelength " + std::to_string(i) + " of " + std::to_string(count) + " is missing or not positive");
        return;
      }
      lambda_um_.push_back(found->second);
      const auto weight = lens_.weights.find(i);
      out().wavelengths_nm.push_back(micrometres_to_nanometres(found->second));
      // A wavelength without a weight counts fully, so that the weights stay in step with the
      // wavelengths.
      out().weights.push_back(weight == lens_.weights.end() ? 1.0 : weight->second);
    }
    if (lens_.primary < 1 || lens_.primary > count) {
      problem("primary wavelength " + std::to_string(lens_.primary) + " is not one of the " + std::to_string(count) +
              " in use");
      return;
    }
    primary_ = lens_.primary - 1;
    out().primary = primary_;
  }

  // The medium after each surface, pick-ups resolved, every glass checked
  // against the table and the wavelengths.
  void resolve_media() {
    std::set<std::string> mapped_and_used;
    for (const LensSurface& s : lens_.surfaces) {
      const std::string name = surface_name(s.number);
      if (s.glass_pickup >= 0) {
        // Media are resolved in file order, so a pick-up can only copy from a surface already
        // done. A chain works as well: if surface 5 follows 3 and 3 follows 1, surface 3 already
        // holds the medium of 1.
        if (s.glass_pickup >= s.number) {
          problem(name + ": its glass follows surface " + std::to_string(s.glass_pickup) + ", which is not before it");
          // A placeholder keeps the list aligned with the surface numbers, so the remaining
          // surfaces can still be checked and reported in the same run.
          media_.push_back(Medium{});
        } else {
          media_.push_back(media_[static_cast<std::size_t>(s.glass_pickup)]);
        }
        continue;
      }
      media_.push_back(resolve_glass(s, mapped_and_used));
    }
    // A mapping that no surface uses is refused rather than ignored, which shows up a mistyped
    // glass name.
    for (const auto& mapping : options_.glasses) {
      if (mapped_and_used.count(mapping.first) == 0)
        problem("--glass " + mapping.first + ": no surface of the file uses " + mapping.first);
    }
    for (std::size_t k = 0; k < media_.size(); ++k) {
      const Medium& m = media_[k];
      // Mapped table glasses pass through here as well, so a mapping does not get round the
      // wavelength range of its glass.
      if (m.kind != Medium::TableGlass) continue;
      for (const double lambda : lambda_um_) {
        if (!glass::holds_at(*m.glass, lambda)) {
          problem(surface_name(static_cast<int>(k)) + ": " + glass::describe(*m.glass) + " holds from " +
                  shortest_text(m.glass->lambda_min_um) + " to " + shortest_text(m.glass->lambda_max_um) +
                  " um, not at " + shortest_text(lambda) + " um");
          // One message per surface is enough, even if several wavelengths fall outside the range.
          break;
        }
      }
    }
  }

  // The order of the lookups decides: no name, then MIRROR, then the user's mapping, then the
  // catalogues. A mapping therefore wins over a glass of the same name in the table. Names are
  // compared in upper case, so the keys of the mappings must be in upper case. If nothing is
  // found, the problem is recorded and a medium without a glass is returned to keep the caller's
  // list aligned.
  Medium resolve_glass(const LensSurface& s, std::set<std::string>& mapped_and_used) {
    Medium medium;
    const std::string name = upper(s.glass);
    medium.file_name = name;
    if (name.empty()) return medium;
    if (name == "MIRROR") {
      medium.kind = Medium::Mirror;
      return medium;
    }
    const auto mapped = options_.glasses.find(name);
    if (mapped != options_.glasses.end()) {
      mapped_and_used.insert(name);
      return mapped->second;
    }
    std::vector<const glass::Glass*> candidates;
    medium.glass = glass::choose_glass(name, lens_.catalogues, candidates);
    if (medium.glass != nullptr) {
      medium.kind = Medium::TableGlass;
      return medium;
    }
    const std::string where = surface_name(s.number) + ": ";
    if (name.rfind("___BLANK", 0) == 0) {
      // Reached only if the user gave no mapping, since that lookup comes first.
      problem(where + "a model glass (" + name + ") has no dispersion data; map it with --glass " + name + "=INDEX");
    } else if (candidates.empty()) {
      problem(where + missing_glass_message(name, lens_.catalogues) + "; map it with --glass " + name +
              "=CATALOGUE:GLASS or =INDEX");
    } else {
      std::string list;
      for (const glass::Glass* g : candidates) list += (list.empty() ? "" : ", ") + glass::describe(*g);
      // No glass was chosen although there are candidates: the name alone does not decide, and a
      // guess could import the wrong indices without notice.
      problem(where + name + " is in several catalogues (" + list +
              ") and GCAT names none of them; choose with --glass " + name + "=CATALOGUE:" + name);
    }
    return medium;
  }

  // K and the a_i of surface s in mm, with the sign of the frame it is in.
  optics::AsphereTerms terms_of(const LensSurface& s, double sign) {
    optics::AsphereTerms terms{};
    // The conic constant has no unit and does not depend on the direction of the axis, so neither
    // scale nor sign touches it.
    terms.K = s.conic;
    for (const auto& [j, value] : s.parameters) {
      // Zero marks a parameter that is not a coefficient and is skipped. Parameter 2 is the r^4
      // term of an EVENASPH surface, stored in A[3], but the r^2 term of an ODDASPHE surface,
      // stored in A[1].
      int i = 0;
      if (s.type == "EVENASPH" && j >= 1 && j <= 8) i = 2 * j;
      if (s.type == "ODDASPHE" && j >= 1 && j <= 8) i = j;
      if (i == 0) continue;
      // A coefficient of r^i carries the unit length^(1-i), so that the sag comes out as a length.
      // For a file in inches, the r^4 term is multiplied by 25.4^-3, about 6.1e-5.
      terms.A[i - 1] = value * sign * std::pow(scale_, static_cast<double>(1 - i));
    }
    return terms;
  }

  // The two rows of a paraxial surface: a flat at its front focal plane and
  // the ideal lens at its back focal plane. False, with the reason, where
  // the geometry does not allow it.
  bool add_paraxial_rows(const LensSurface& s, const Medium& before, const Medium& after, int mirrors) {
    const std::string name = surface_name(s.number);
    const auto found = s.parameters.find(1);
    const double f = found == s.parameters.end() ? 0.0 : found->second * scale_;
    if (!(f != 0) || !std::isfinite(f)) {
      problem(name + ": a paraxial surface without a focal length (PARM 1)");
      return false;
    }
    for (const double lambda : lambda_um_) {
      // The index must be exactly 1 at every wavelength on both sides, not merely close to it.
      if (before.index(lambda) != 1 || after.index(lambda) != 1) {
        problem(name + ": a paraxial surface outside air; the ideal lens stands in air");
        return false;
      }
    }
    // The row in front is already in the sheet, since build_surfaces refuses a paraxial object
    // before it calls this.
    SheetSurface& previous = out().surfaces.back();
    const double sign = mirrors % 2 == 0 ? 1.0 : -1.0;
    const double spacing_after = s.spacing * scale_ * sign;
    // Both spacings are measured in the frame of the arriving light, so one written as -50 after a
    // single mirror counts as 50. With 100 mm in front, f = 30 and 50 mm behind, the three rows
    // get spacings of 70, 30 and 20. A negative f lengthens both outer spacings instead of
    // shortening them.
    if (previous.spacing - f < 0 || spacing_after - f < 0) {
      problem(name + ": a paraxial surface of focal length " + shortest_text(f) + " mm whose " +
              (previous.spacing - f < 0 ? "front focal plane lies before the surface in front of it"
                                        : "back focal plane lies past the surface after it"));
      return false;
    }
    // Changed only after every check has passed, so a refusal leaves the earlier row as it was.
    previous.spacing = previous.spacing - f;
    SheetSurface front;
    front.spacing = f;
    front.tag = cell_text("zmx " + std::to_string(s.number) + " front focal plane", 79);
    SheetSurface lens;
    lens.kind = optics::kIdealLens;
    lens.spacing = spacing_after - f;
    lens.tag = cell_text("zmx " + std::to_string(s.number) + " paraxial lens, back focal plane", 79);
    for (const double lambda : lambda_um_) {
      front.indices.push_back(before.index(lambda));
      lens.indices.push_back(after.index(lambda));
    }
    out().surfaces.push_back(front);
    out().surfaces.push_back(lens);
    return true;
  }

  // Writes the rows in a frame that follows the light: after an odd number of mirrors the axis is
  // reversed, and curvatures, asphere terms and spacings change sign. The medium in front of each
  // surface is carried from one pass of the loop to the next.
  void build_surfaces() {
    int mirrors = 0;
    Medium before = media_[0].kind == Medium::Mirror ? Medium{} : media_[0];
    std::vector<std::string> tags;
    for (int k = 0; k <= last_; ++k) {
      const LensSurface& s = lens_.surfaces[static_cast<std::size_t>(k)];
      row_of_.push_back(static_cast<int>(out().surfaces.size()));
      if (s.type == "PARAXIAL") {
        const Medium after = media_[static_cast<std::size_t>(k)];
        if (k == 0 || k == last_ || after.kind == Medium::Mirror) {
          problem(surface_name(k) + ": a paraxial surface as the object, the image or a mirror");
          return;
        }
        if (!add_paraxial_rows(s, before, after, mirrors)) return;
        // The first guess pointed at the focal plane in front; the surface itself is the second of
        // its two rows. With two rows already present, surface 2 moves from row 2 to row 3, and
        // surface 3 then gets row 4.
        row_of_.back() = static_cast<int>(out().surfaces.size()) - 1;
        before = after;
        continue;
      }
      SheetSurface row;
      const double sign_before = mirrors % 2 == 0 ? 1.0 : -1.0;
      // A surface is described in the frame in which the light reaches it, so a mirror's own
      // curvature still takes the sign from before its reflection. Division by the scale turns
      // 0.254 per inch into 0.01 per mm.
      row.curvature = s.curvature * sign_before / scale_;
      row.terms = terms_of(s, sign_before);
      // The object and the image are left out because a glass pick-up could still give the image
      // the medium of a mirror.
      const bool mirror = k > 0 && k < last_ && media_[static_cast<std::size_t>(k)].kind == Medium::Mirror;
      Medium after = mirror ? before : media_[static_cast<std::size_t>(k)];
      if (k == last_) after = before;  // no refraction at the image: its angles are the arriving ray's
      // Counted between the two signs: the curvature above uses the old frame, the spacing below
      // the new one.
      if (mirror) ++mirrors;
      const double sign_after = mirrors % 2 == 0 ? 1.0 : -1.0;
      if (k == 0) {
        // An object at infinity has no usable distance, so the rays start on a plane at a fixed
        // distance instead.
        row.spacing = infinite_object_ ? kInfinityStartDistance : s.spacing * scale_;
      } else {
        row.spacing = k == last_ ? 0.0 : s.spacing * scale_ * sign_after;
      }
      for (const double lambda : lambda_um_) {
        const double n = after.index(lambda);
        // A mirror is marked by the negative index of the medium in front of it, -1 in air. The
        // rows after it have positive indices again, because their signs already follow the
        // mirrored frame.
        row.indices.push_back(mirror ? -before.index(lambda) : n);
      }
      row.glass = mirror ? "MIRROR" : (k == last_ ? "" : after.label());
      row.tag = tag_for(k, s, mirror);
      out().surfaces.push_back(row);
      before = after;
    }
    // Checked on the finished rows and not on the file's count, as each paraxial surface adds one.
    // It also bounds what paraxial_data copies into its fixed arrays.
    if (static_cast<int>(out().surfaces.size()) > optics::kMaxSurfaces) {
      problem(std::to_string(out().surfaces.size()) +
              " surfaces with the focal planes of the paraxial surfaces: the engine holds " +
              std::to_string(optics::kMaxSurfaces));
      return;
    }
    if (out().surfaces[0].spacing <= 0 && !infinite_object_) {
      problem("surface 0: object distance " + shortest_text(out().surfaces[0].spacing) +
              " mm: the start plane must lie in front of surface 1");
    }
  }

  // Builds texts such as "zmx 3 stop mirror", with the file's own comment last, so a long comment
  // is cut before the number and the marks are.
  std::string tag_for(int k, const LensSurface& s, bool mirror) {
    if (k == 0) return infinite_object_ ? paraxial::kInfinityStartLabel : "object plane";
    std::string tag = "zmx " + std::to_string(k);
    if (k == last_) tag += " image";
    if (k == stop_) tag += " stop";
    if (mirror) tag += " mirror";
    if (!s.comment.empty()) tag += " " + s.comment;
    return cell_text(tag, 79);
  }

  // The paraxial data at the primary wavelength, from the rows just built.
  void paraxial_data() {
    // The view only points at these arrays, so they must live as long as it is in use. Being
    // static, they are shared by all converters and overwritten by each call.
    static int kind[optics::kSurfaceCapacity];
    static double curv[optics::kSurfaceCapacity], d[optics::kSurfaceCapacity], zero[optics::kSurfaceCapacity],
        index[optics::kSurfaceCapacity];
    static optics::AsphereTerms terms[optics::kSurfaceCapacity];
    const int count = static_cast<int>(out().surfaces.size());
    for (int k = 0; k < count; ++k) {
      const SheetSurface& row = out().surfaces[static_cast<std::size_t>(k)];
      kind[k] = row.kind;
      terms[k] = row.terms;
      curv[k] = row.curvature;
      d[k] = row.spacing;
      zero[k] = 0;
      index[k] = row.indices[static_cast<std::size_t>(primary_)];
    }
    optics::SurfaceView view;
    view.NUMB = count;
    view.KIND = kind;
    view.CURV = curv;
    view.D = d;
    view.SX = zero;
    view.SY = zero;
    view.ZV = zero;
    view.NCUR = index;
    view.ASPH = terms;
    // The stop is looked up by its row, since its surface number is too small once a paraxial
    // surface lies in front of it.
    pupil_ = paraxial::entrance_pupil(view, row_of_[static_cast<std::size_t>(stop_)]);
    const paraxial::FirstOrder first = paraxial::compute_first_order(view);
    efl_ = first.efl;
    magnification_ = first.magnification;
  }

  void set_rays() {
    paraxial_data();
    Prescription& p = out();
    const double start_to_first = p.surfaces[0].spacing;
    const double n_object = std::fabs(p.surfaces[0].indices[static_cast<std::size_t>(primary_)]);
    // The position is measured from the start plane. A pupil on that plane would mean a division
    // by zero for the scan angle and for object heights, and one at infinity gives no point to aim
    // at.
    if (!std::isfinite(pupil_.position) || pupil_.position == 0) {
      problem("the paraxial entrance pupil lies " +
              std::string(std::isfinite(pupil_.position) ? "on the start plane" : "at infinity") +
              ": no pupil scan can be set");
      return;
    }
    // Each kind of aperture sets either the diameter or the half-angle and leaves the other at
    // zero, which is how the code after the switch tells them apart.
    double epd = 0;         // entrance-pupil diameter, mm
    double half_angle = 0;  // finite object: the scan's half-angle, rad
    const double value = lens_.aperture_value;
    switch (lens_.aperture) {
      case ApertureKind::EntrancePupilDiameter:
        epd = value * scale_;
        aperture_text_ = "entrance-pupil diameter " + shortest_text(epd) + " mm (ENPD)";
        break;
      case ApertureKind::FNumber:
        if (!std::isfinite(efl_) || value <= 0) {
          problem("F-number " + shortest_text(value) + " on a system without power");
          return;
        }
        // The flag counts only for a finite object. A magnification of -0.5 at F/4 in air gives
        // atan(0.5 / 8), about 0.0624 rad.
        if (!infinite_object_ && lens_.aperture_flag == 1) {
          // The paraxial working F-number 1 / (2 n' u') of the axial ray:
          // u' = m u / (n' / n) by the Lagrange invariant.
          half_angle = std::atan(std::fabs(magnification_) / (2 * value * n_object));
          aperture_text_ = "paraxial working F/" + shortest_text(value) + " (FNUM)";
          break;
        }
        // A focal length may be negative, a diameter may not: -100 mm at F/4 gives 25 mm.
        epd = std::fabs(efl_) / value;
        aperture_text_ = "F/" + shortest_text(value) + " (FNUM): entrance-pupil diameter " + shortest_text(epd) + " mm";
        break;
      case ApertureKind::ObjectNA:
        // The aperture must stay below the object's index, because it is the index times the sine
        // of the half-angle.
        if (infinite_object_ || !(value > 0 && value < n_object)) {
          problem("object-space NA " + shortest_text(value) +
                  (infinite_object_ ? " with an object at infinity" : " out of range"));
          return;
        }
        half_angle = std::asin(value / n_object);
        aperture_text_ = "object-space NA " + shortest_text(value) + " (OBNA)";
        break;
      case ApertureKind::FloatingStop: {
        const LensSurface& stop = lens_.surfaces[static_cast<std::size_t>(stop_)];
        if (!stop.has_semi_diameter || !(stop.semi_diameter > 0)) {
          problem(surface_name(stop_) + ": the floating stop has no semi-diameter (DIAM)");
          return;
        }
        // The stop's size is carried over to the pupil by the paraxial scale: a semi-diameter of 5
        // mm and a scale of 1.2 give a diameter of 12 mm.
        epd = 2 * stop.semi_diameter * scale_ * pupil_.radius_scale;
        aperture_text_ = "floating stop, semi-diameter " + shortest_text(stop.semi_diameter * scale_) +
                         " mm: entrance-pupil diameter " + shortest_text(epd) + " mm (FLOA)";
        break;
      }
      case ApertureKind::None: return;
    }
    // A working F-number whose half-angle comes out as zero, as with zero magnification, does not
    // count as an angle. Its diameter is still zero, so the next check refuses it, along with
    // zero, negative or non-finite diameters from the file.
    const bool angle_given = lens_.aperture == ApertureKind::ObjectNA || half_angle > 0;
    if (!angle_given && !(epd > 0 && std::isfinite(epd))) {
      problem("entrance-pupil diameter " + shortest_text(epd) + " mm: not a usable aperture");
      return;
    }
    const double pupil_from_start = pupil_.position;
    p.scan_mode = infinite_object_ ? 1 : 2;
    if (infinite_object_) {
      p.scan_x = epd / 2;
    } else {
      // The angle is seen from the axial object point: a 20 mm pupil 100 mm from the start plane
      // gives atan(0.1), about 0.0997 rad.
      p.scan_u = angle_given ? half_angle : std::atan(epd / 2 / std::fabs(pupil_from_start));
    }
    aperture_text_ += "; entrance pupil " + shortest_text(pupil_from_start - start_to_first) + " mm from surface 1";
    set_central_ray(pupil_from_start);
  }

  // Field i of the file (from 0) as start values aimed at the entrance-pupil
  // centre; false with `why` when its type cannot be written.
  bool field_start(std::size_t i, double pupil_from_start, FieldStart& f, std::string& text, std::string& why) const {
    // The two lists may differ in length; a component that is not given counts as zero.
    const double fx = i < lens_.x_fields.size() ? lens_.x_fields[i] : 0.0;
    const double fy = i < lens_.y_fields.size() ? lens_.y_fields[i] : 0.0;
    const std::string number = std::to_string(i + 1);
    if (lens_.field_type == 0) {
      // Direction (tan x, tan y, 1), through the entrance-pupil centre.
      const double tx = std::tan(fx * kPi / 180);
      const double ty = std::tan(fy * kPi / 180);
      // The start point is moved back along the ray so that it crosses the axis at the pupil. For
      // 12 degrees and a pupil 50 mm away, y0 is about -10.63 mm and v0 about -0.2094 rad, the
      // engine's angle being opposite in sign to the slope.
      f.x0 = -(pupil_from_start * tx);
      f.y0 = -(pupil_from_start * ty);
      f.u0 = -std::atan(tx);
      f.v0 = -std::atan(ty);
      text = "field " + number + ", " + shortest_text(fx) + ", " + shortest_text(fy) +
             " degrees, through the entrance-pupil centre";
      return true;
    }
    if (lens_.field_type == 1 && !infinite_object_) {
      f.x0 = fx * scale_;
      f.y0 = fy * scale_;
      // From a positive height the ray must slope down to the axis, and the engine's reversed sign
      // makes that angle positive: 10 mm high with the pupil at 100 mm gives +0.0997 rad.
      f.u0 = std::atan(f.x0 / pupil_from_start);
      f.v0 = std::atan(f.y0 / pupil_from_start);
      text = "field " + number + ", object height " + shortest_text(f.x0) + ", " + shortest_text(f.y0) +
             " mm, aimed at the entrance-pupil centre";
      return true;
    }
    why = "field type " + std::to_string(lens_.field_type) +
          (lens_.field_type == 1 ? " (object height) with an object at infinity"
                                 : " is not read; angles (0) and object heights (1) are");
    return false;
  }

  // A negative count means that the file gave none, so the y list decides.
  int file_field_count() const {
    return lens_.field_count >= 0 ? lens_.field_count : static_cast<int>(lens_.y_fields.size());
  }

  void set_central_ray(double pupil_from_start) {
    Prescription& p = out();
    const int count = file_field_count();
    std::string why;
    // One field row is kept for the central ray, so at most kMaxFields - 1 fields are written. The
    // loop can stop at the first failure because the reason lies in the field type and the object,
    // which are the same for all fields.
    for (int i = 0; i < count && i + 1 < input::kMaxFields; ++i) {
      FieldStart f;
      std::string text;
      if (!field_start(static_cast<std::size_t>(i), pupil_from_start, f, text, why)) break;
      p.fields.push_back(f);
    }
    if (count > 0 && p.fields.empty()) {
      // Only a note: fields that cannot be written do not stop the import unless one of them was
      // asked for with --field.
      p.summary_notes.push_back("fields: not written, " + why);
    } else if (count > 0) {
      p.summary_notes.push_back("fields: " + std::to_string(p.fields.size()) + " of the file in the field rows (row " +
                                std::to_string(input::kFirstFieldRow) + " on), after field 1 (the central ray)");
    }
    // Field 0 is the axis, and the start values keep their defaults; the file's fields count from
    // 1.
    if (options_.field == 0) {
      ray_text_ = "central ray on the axis";
      return;
    }
    if (options_.field > count) {
      problem("--field " + std::to_string(options_.field) + ": the file has " + std::to_string(count) + " fields");
      return;
    }
    FieldStart central;
    std::string text;
    if (!field_start(static_cast<std::size_t>(options_.field - 1), pupil_from_start, central, text, why)) {
      problem("--field " + std::to_string(options_.field) + ": " + why);
      return;
    }
    p.u0 = central.u0;
    p.v0 = central.v0;
    p.x0 = central.x0;
    p.y0 = central.y0;
    ray_text_ = "central ray: " + text;
  }

  void write_summary() {
    Prescription& p = out();
    std::vector<std::string>& lines = p.summary;
    p.title = cell_text(lens_.name, 79);
    const int mirrors = static_cast<int>(
        std::count_if(p.surfaces.begin(), p.surfaces.end(), [](const SheetSurface& s) { return s.glass == "MIRROR"; }));
    // The first number counts sheet rows, including the extra ones of paraxial surfaces; the
    // second counts the file's surfaces between object and image. With last_ = 6 the second number
    // is 5.
    lines.push_back("surfaces: " + std::to_string(p.surfaces.size()) + " (start plane, " + std::to_string(last_ - 1) +
                    " surfaces, image), stop on surface " + std::to_string(stop_) +
                    (mirrors > 0 ? ", " + std::to_string(mirrors) + " mirror(s) in the mirrored frame" : ""));
    std::string waves = "wavelengths (nm, weight):";
    for (std::size_t j = 0; j < p.wavelengths_nm.size(); ++j) {
      waves += " " + shortest_text(p.wavelengths_nm[j]) + " (" + shortest_text(p.weights[j]) + ")";
      if (static_cast<int>(j) == primary_) waves += " primary";
    }
    lines.push_back(waves);
    std::set<std::string> seen;
    std::string glasses = "glasses:";
    for (const Medium& m : media_) {
      if (m.kind == Medium::Air || m.kind == Medium::Mirror) continue;
      const std::string text = m.kind == Medium::TableGlass ? glass::describe(*m.glass) : m.label();
      const bool renamed = m.kind == Medium::TableGlass && m.file_name != upper(m.glass->name);
      const std::string shown = renamed ? m.file_name + " as " + text : text;
      // Each glass is listed once, in the order of its first use. The insertion comes first, so a
      // size of 1 means the first entry, which needs no comma.
      if (seen.insert(shown).second) glasses += (seen.size() == 1 ? " " : ", ") + shown;
    }
    lines.push_back(seen.empty() ? "glasses: none (air only)" : glasses);
    lines.push_back("aperture: " + aperture_text_);
    lines.push_back(
        infinite_object_
            ? "start plane: " + shortest_text(kInfinityStartDistance) + " mm in front of surface 1 (object at infinity)"
            : "start plane: the object plane, " + shortest_text(p.surfaces[0].spacing) + " mm in front of surface 1");
    lines.push_back(ray_text_ + "; scan: " +
                    (p.scan_mode == 1 ? "position, +-" + shortest_text(p.scan_x) + " mm across the entrance pupil"
                                      : "angle, +-" + shortest_text(p.scan_u) + " rad to the pupil's edge"));
    for (const std::string& note : p.summary_notes) lines.push_back(note);
    if (scale_ != 1) lines.push_back("units: the file's inches converted to millimetres");
  }
};

}  // namespace

// Shifts the decimal exponent in the text instead of multiplying, so the result is the double
// nearest to the decimal value and prints without stray digits: 0.5876 becomes "0.5876e3" and
// reads back as 587.6. A number that already has an exponent gets 3 added to it, so 5e-05 becomes
// 5e-2.
double micrometres_to_nanometres(double lambda_um) {
  const std::string text = shortest_text(lambda_um);
  const std::size_t e = text.find('e');
  std::string shifted;
  if (e == std::string::npos) {
    shifted = text + "e3";
  } else {
    shifted = text.substr(0, e) + "e" + std::to_string(std::atoi(text.c_str() + e + 1) + 3);
  }
  double nm = 0;
  std::from_chars(shifted.data(), shifted.data() + shifted.size(), nm);
  return nm;
}

// The prescription is complete only if the list of problems is empty; after a refusal it may be
// partly filled.
Conversion convert_lens(const LensFile& lens, const ImportOptions& options) { return Converter(lens, options).run(); }

}  // namespace zmx
