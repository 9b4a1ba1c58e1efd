// The aperture transform: the far field of the sampled aperture field at one
// spatial frequency (u, v), as a direct two-dimensional discrete Fourier sum.
// DFTXYAP takes sine and cosine from the maths library; DFTXYAPROX reads them
// from the sine table filled by SINARRAY.
//
// The sample arrays are 0-based: sample k counted from 1 is element k - 1.
// A count n > 0 sums samples 1..n with their phase; n <= 0 sums samples 1..-n
// without phase (the phase array is then not read and may be empty). Every
// array read must hold at least |n| elements.
#pragma once

#include <span>

#include "core/numeric.h"
#include "pattern/model.h"

namespace pattern {

// F = re + i im = sum of A(k) exp(i (P(k) - u X(k) - v Y(k))).
struct FarField {
  double re = 0;
  double im = 0;
  double power() const { return re * re + im * im; }
};

using Samples = std::span<const core::Stored>;

// Fills the sine table: T(k) = sin(2 pi k / 4892) for k = 0..11007, the first
// quarter turn computed and the rest filled by symmetry and copying.
void SINARRAY(SineTable& table);

// The exact transform at (u, v), rad/m.
FarField DFTXYAP(Samples x, Samples y, Samples a, Samples p, int n, double u, double v);

// The table transform: every phase rounded to the nearest of 4892 steps per
// turn (an error of at most pi/4892 rad per term). Returns 0 until SINARRAY
// has filled the table.
FarField DFTXYAPROX(Samples x, Samples y, Samples a, Samples p, int n, double u, double v,
                    const SineTable& table);

// Sine-table index of phase psi (rad): the phase reduced to less than one turn
// in magnitude, shifted by one turn and rounded to the nearest step (an exact
// half step rounds up), so 0..9784; the cosine is entry index + 1223. A phase
// that cannot be reduced (not finite, or beyond 2^53 turns) reads the entry of
// phase 0 rather than leave the table.
int table_index(double psi);

}  // namespace pattern
