// Job 1: for every wavelength the ray tables of the central ray and the two
// edge rays of the scan in x, then a spot diagram of a disc of rays around
// the central ray on the image surface.
#pragma once

namespace reports {

void run_ray_trace_job();

// The number of integer pairs (i, j) in [-n, n]^2 with i*i + j*j <= n*n,
// without overflow for any n (the largest, about pi * 2^62, needs all 64
// unsigned bits); 0 for negative n.
unsigned long long count_spot_rays(int n);

// The largest j >= 0 with j*j <= r; 0 for r <= 0.
long long integer_square_root(long long r);

}  // namespace reports
