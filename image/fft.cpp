/*
 * Computes discrete Fourier transforms in place by the radix-2 method. The constructor prepares
 * the index order and the twiddle factors for one size, transform applies them to a single line,
 * and transform_2d runs it over the rows and then the columns of a square grid. The plan is only
 * read during a transform, so the workers share it, while each has its own stretch of scratch for
 * columns.
 */
#include "image/fft.h"

#include <cmath>

#include "platform/worker_pool.h"

namespace image {

// An exact power is returned unchanged: 256 gives 256, 257 gives 512.
int power_of_two_at_least(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

FftPlan::FftPlan(int n) : n_(n), reversed_(static_cast<std::size_t>(n)), twiddles_(static_cast<std::size_t>(n / 2)) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  for (int k = 0; k < n; ++k) {
    int r = 0;
    // Mirrors the lowest `bits` bits of k: for n = 8, k = 3 (011) goes to 6 (110).
    for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
    reversed_[static_cast<std::size_t>(k)] = r;
  }
  const double pi = std::acos(-1.0);
  for (int k = 0; k < n / 2; ++k) {
    const double angle = -2.0 * pi * k / n;
    twiddles_[static_cast<std::size_t>(k)] = Complex(std::cos(angle), std::sin(angle));
  }
}

void FftPlan::transform(Complex* values, int stride, int sign) const {
  const int n = n_;
  for (int k = 0; k < n; ++k) {
    const int r = reversed_[static_cast<std::size_t>(k)];
    // Each pair is swapped once, when k is its smaller index; a second swap would undo the first.
    if (r > k) std::swap(values[k * stride], values[r * stride]);
  }
  // Iterative radix-2 butterflies; the inverse direction takes the
  // conjugate twiddles.
  for (int half = 1; half < n; half *= 2) {
    // The table is made for the full length, so shorter butterflies stride through it: n = 8 and
    // half = 2 use entries 0 and 2.
    const int step = n / (2 * half);
    for (int start = 0; start < n; start += 2 * half) {
      for (int k = 0; k < half; ++k) {
        Complex w = twiddles_[static_cast<std::size_t>(k) * static_cast<std::size_t>(step)];
        if (sign > 0) w = std::conj(w);
        Complex& a = values[(start + k) * stride];
        Complex& b = values[(start + k + half) * stride];
        // The product is taken before b is overwritten, and b is written before a, because both
        // results need the old a.
        const Complex t = w * b;
        b = a - t;
        a = a + t;
      }
    }
  }
}

namespace {

struct GridPass {
  const FftPlan* plan;
  Complex* grid;
  Complex* scratch;
  int sign;
};

void transform_row(int row, int, void* raw) {
  const GridPass& pass = *static_cast<const GridPass*>(raw);
  const int n = pass.plan->size();
  pass.plan->transform(pass.grid + static_cast<std::size_t>(row) * n, 1, pass.sign);
}

// A column is copied out to contiguous scratch, transformed and copied back:
// strided butterflies would miss the cache on every access.
void transform_column(int column, int worker, void* raw) {
  const GridPass& pass = *static_cast<const GridPass*>(raw);
  const int n = pass.plan->size();
  Complex* line = pass.scratch + static_cast<std::size_t>(worker) * n;
  for (int r = 0; r < n; ++r) line[r] = pass.grid[static_cast<std::size_t>(r) * n + column];
  pass.plan->transform(line, 1, pass.sign);
  for (int r = 0; r < n; ++r) pass.grid[static_cast<std::size_t>(r) * n + column] = line[r];
}

}  // namespace

void FftPlan::transform_2d(Complex* grid, int sign, std::vector<Complex>& column_scratch) const {
  const int workers = platform::available_workers();
  const std::size_t needed = static_cast<std::size_t>(workers) * static_cast<std::size_t>(n_);
  // The scratch only grows, so a caller that passes the same vector again pays for it once.
  if (column_scratch.size() < needed) column_scratch.resize(needed);
  GridPass pass{this, grid, column_scratch.data(), sign};
  // A line of n values costs about n*log2(n) butterflies; the pool's wake
  // cost is counted in ray-surfaces of some hundred operations each.
  const int used = platform::workers_worth_waking(n_, n_ / 8 + 1);
  platform::run_items_in_parallel(n_, used, transform_row, &pass);
  // Each column takes a value from every row, so the row pass has to be complete before this one
  // starts.
  platform::run_items_in_parallel(n_, used, transform_column, &pass);
}

}  // namespace image
