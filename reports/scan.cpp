/*
 * Maps a signed step linearly to a shift: -5 of 10 at half-width 2 gives -1.
 */
#include "reports/scan.h"

namespace reports {

double scan_shift(long long step, double half_width, int half_count) {
  if (half_count == 0) return 0.0;
  return static_cast<double>(step) * half_width / static_cast<double>(half_count);
}

}  // namespace reports
