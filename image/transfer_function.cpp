/*
 * Correlates the pupil with its shifted copy by tracing fresh rays at the shifted points.
 * diffraction_otf lists the samples whose shifted point stays in the disc, passes that list and
 * the per-block totals to trace_pupil_points through a ShiftSum, and adds the totals up
 * afterwards. The callbacks' index is a position in that list, not a pupil sample number. The
 * other two functions trace nothing and average values the bundle already holds.
 */
#include "image/transfer_function.h"

#include <cmath>
#include <vector>

namespace image {

namespace {

struct ShiftSum {
  const PupilBundle* bundle;
  const std::vector<int>* samples;  // pupil samples whose shifted point lies in the disc
  Vec2 shift;
  std::vector<std::complex<double>>* sums;  // per block
  std::vector<long long>* overlaps;         // per block
};

Vec2 shifted_point(long long index, void* raw) {
  const ShiftSum& sum = *static_cast<const ShiftSum*>(raw);
  const Vec2 p = sum.bundle->pupil[static_cast<std::size_t>((*sum.samples)[static_cast<std::size_t>(index)])];
  return Vec2{p.x - sum.shift.x, p.y - sum.shift.y};
}

void add_shifted_ray(long long index, const PupilRay& ray, long long block, void* raw) {
  // Such a ray adds to neither total, but the divisor n still counts its sample, so it lowers both
  // otf and limit.
  if (!ray.reached) return;
  const ShiftSum& sum = *static_cast<const ShiftSum*>(raw);
  // Whole waves leave the phase unchanged; removing them keeps the angle within half a turn. W =
  // 2.75 leaves -0.25, so the angle is -pi/2 and shifted is i.
  const double fraction = ray.W - std::round(ray.W);
  const double angle = 2 * std::acos(-1.0) * fraction;
  const std::complex<double> shifted(std::cos(angle), -std::sin(angle));  // conj(P(p - delta))
  const std::size_t p = static_cast<std::size_t>((*sum.samples)[static_cast<std::size_t>(index)]);
  (*sum.sums)[static_cast<std::size_t>(block)] += sum.bundle->phase[p] * shifted;
  ++(*sum.overlaps)[static_cast<std::size_t>(block)];
}

}  // namespace

TransferValue diffraction_otf(const PupilBundle& bundle, Vec2 shift) {
  const double n = static_cast<double>(bundle.pupil.size());
  if (shift.x == 0 && shift.y == 0) return TransferValue{{1.0, 0.0}, 1.0};
  // The negated comparison also catches a NaN shift, and the empty test keeps n = 0 from becoming
  // a divisor.
  if (!(shift.x * shift.x + shift.y * shift.y <= 4) || bundle.pupil.empty()) return TransferValue{{0.0, 0.0}, 0.0};
  std::vector<int> samples;
  samples.reserve(bundle.pupil.size());
  for (std::size_t k = 0; k < bundle.pupil.size(); ++k) {
    const double x = bundle.pupil[k].x - shift.x;
    const double y = bundle.pupil[k].y - shift.y;
    if (x * x + y * y <= 1) samples.push_back(static_cast<int>(k));
  }
  const long long count = static_cast<long long>(samples.size());
  std::vector<std::complex<double>> sums(static_cast<std::size_t>(pupil_blocks(count)));
  std::vector<long long> overlaps(sums.size());
  ShiftSum context{&bundle, &samples, shift, &sums, &overlaps};
  trace_pupil_points(bundle, PupilTrace{count, shifted_point, add_shifted_ray, &context});
  std::complex<double> total(0, 0);
  long long overlap = 0;
  for (std::size_t b = 0; b < sums.size(); ++b) {
    total += sums[b];
    overlap += overlaps[b];
  }
  return TransferValue{total / n, static_cast<double>(overlap) / n};
}

std::complex<double> geometric_otf(const PupilBundle& bundle, Vec2 frequency, Vec2 centre) {
  if (bundle.intercept.empty()) return {0.0, 0.0};
  const double two_pi = 2 * std::acos(-1.0);
  std::complex<double> sum(0, 0);
  for (const Vec2& r : bundle.intercept) {
    const double cycles = frequency.x * (r.x - centre.x) + frequency.y * (r.y - centre.y);
    const double angle = -two_pi * (cycles - std::round(cycles));
    sum += std::complex<double>(std::cos(angle), std::sin(angle));
  }
  return sum / static_cast<double>(bundle.intercept.size());
}

double strehl_ratio(const PupilBundle& bundle) {
  if (bundle.phase.empty()) return 0;
  std::complex<double> sum(0, 0);
  for (const std::complex<double>& p : bundle.phase) sum += p;
  // std::norm is the squared magnitude: phases 1 and i average to (0.5, 0.5) and give 0.5.
  return std::norm(sum / static_cast<double>(bundle.phase.size()));
}

}  // namespace image
