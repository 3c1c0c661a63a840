// A complex fast Fourier transform of power-of-two sizes, in one and two
// dimensions, written here so that the image analyses need no library.
//
// A plan holds the twiddle factors and the bit-reversal order of one size;
// transforms then allocate nothing. The two-dimensional transform does its
// rows and then its columns on every worker (platform/worker_pool.h); each
// line is transformed by the same operations on any worker, so the result
// does not depend on the thread count.
#pragma once

#include <complex>
#include <vector>

namespace image {

using Complex = std::complex<double>;

// The smallest power of two at least n (n >= 1).
int power_of_two_at_least(int n);

class FftPlan {
 public:
  // A plan for transforms of n values; n must be a power of two.
  explicit FftPlan(int n);

  int size() const { return n_; }

  // In place: out[m] = sum_k in[k] * exp(sign * 2*pi*i*k*m/n), sign -1 or +1
  // (no scaling), over n values `stride` apart.
  void transform(Complex* values, int stride, int sign) const;

  // The n*n values of `grid` (row-major) in place, rows then columns, spread
  // over the workers; `column_scratch` needs n values per worker.
  void transform_2d(Complex* grid, int sign, std::vector<Complex>& column_scratch) const;

 private:
  int n_;
  std::vector<int> reversed_;
  std::vector<Complex> twiddles_;  // exp(-2*pi*i*k/n), k = 0..n/2-1
};

}  // namespace image
