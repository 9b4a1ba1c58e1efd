// The inner loops of the grid transforms, compiled once for each instruction
// set (see instruction_sets.h) and run at the level the caller names: the
// program runs on any processor and uses the widest vectors of the one it
// runs on. Every level gives the same bits.
#pragma once

#include "pattern/instruction_sets.h"

namespace pattern::kernels {

// The register tile of the block product: columns (a multiple of the vector
// width) by rows.
struct Tile {
  int columns;
  int rows;
};
Tile product_tile(Isa isa);

// One block of the separable transform, complex numbers with their real and
// imaginary parts in separate arrays:
//   C[r][c] += sum over s = 0 .. samples - 1 of X[s][c] B[r][s]
// for r < rows and c < columns; `columns` is a multiple of product_tile().columns.
// Every element of C is summed over s in ascending order, whatever the tile
// or the rows, so a row gives the same bits however the rows are shared out.
struct BlockProduct {
  const double* x_re;  // X[s][c] at s * x_stride + c
  const double* x_im;
  int x_stride;
  const double* b_re;  // B[r][s] at r * b_stride + s
  const double* b_im;
  int b_stride;
  int samples;
  int rows;
  int columns;
  double* c_re;  // C[r][c] at r * c_stride + c
  double* c_im;
  int c_stride;
};
void accumulate(Isa isa, const BlockProduct& block);

// Samples whose factors are held at once, the length of a line of factors.
inline constexpr int kBlockSamples = 32;
// Column c = c0 + kSpan m + l of an evenly spaced axis has the factor
// exp(-i f(c0 + kSpan m) p) exp(-i l step p): a coarse factor times a fine one.
inline constexpr int kSpan = 8;

// Lines of factors, kBlockSamples apart: each line r < lines but every
// `every`-th (already exact) is the line before times (step_re, step_im),
// sample by sample. All kBlockSamples are stepped (those past the block's
// samples are unused).
void step_lines(Isa isa, int lines, int every, double* re, double* im, const double* step_re,
                const double* step_im);

// Rows of `width` column factors, sample s of `n`: for every span m < spans,
// columns kSpan m + f = coarse[m][s] fine[f][s] (both [.][sample] arrays of
// kBlockSamples per line).
void span_products(Isa isa, int n, int spans, int width, const double* coarse_re,
                   const double* coarse_im, const double* fine_re, const double* fine_im,
                   double* x_re, double* x_im);

// sine[k] = sin(angle[k]) and cosine[k] = cos(angle[k]) for k < n, to about
// one unit in the last place of 1 (the maths library's own functions for
// angles beyond 2^20 rad in magnitude, or not finite).
void sin_cos(Isa isa, const double* angle, int n, double* sine, double* cosine);

// The samples of the table transform as doubles, padded with silent samples
// (amplitude 0 at the origin, which add nothing) to a whole number of
// kTableLanes, with the largest magnitudes found in every block of
// kTableBlock samples (infinite where a value is not finite).
struct TableSamples {
  const double* x;
  const double* y;
  const double* phase;      // zeros for a phaseless sum
  const double* amp_twice;  // every amplitude twice over: a0 a0 a1 a1 ...
  const double* x_max;      // per block
  const double* y_max;
  const double* phase_max;
  int count;  // a multiple of kTableLanes
};

// One row of points (one v) of the table transform: v y(k) of every sample.
struct TableRow {
  const TableSamples* samples;
  const double* vy;
  double v;
};

// Samples per block: the blocks of a row are summed for several points at a
// time while they sit in the cache.
inline constexpr int kTableBlock = 256;
// Points of one row summed together, each block of samples read once for all.
inline constexpr int kTablePoints = 4;
// Partial sums of one point: sample k goes to partial sum k mod kTableLanes.
inline constexpr int kTableLanes = 8;

// The sums of the table transform at (u[p], v) for p < points (at most
// kTablePoints), every phase rounded to its table index exactly as the scalar
// transform rounds it:
//   re[p] = sum amp T(j + 1223),  im[p] = -sum amp T(j).
// `pairs` holds T(j) and T(j + 1223) side by side for every index j. Each sum
// is formed the same way on every instruction set: the products, rounded,
// added to kTableLanes partial sums in ascending sample order, which are then
// added up in lane order; so every machine gives the same bits.
void table_sums(Isa isa, const TableRow& row, const double* u, int points, const float* pairs,
                double* re, double* im);

}  // namespace pattern::kernels
