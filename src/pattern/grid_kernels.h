// The inner loops of the grid transforms, compiled once for each of three
// instruction sets and chosen at run time: the program runs on any x86-64
// processor and uses the widest vectors of the one it runs on.
#pragma once

namespace pattern::kernels {

enum class Isa { Baseline, Avx2, Avx512 };

// Whether this processor runs `isa` (always true for Baseline).
bool supported(Isa isa);
// The widest instruction set this processor runs.
Isa widest_supported();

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

// sine[k] = sin(angle[k]) and cosine[k] = cos(angle[k]) for k < n, to about
// one unit in the last place of 1 (the maths library's own functions for
// angles beyond 2^20 rad in magnitude, or not finite).
void sin_cos(Isa isa, const double* angle, int n, double* sine, double* cosine);

// The samples of the table transform along one row of points (one v):
// x, v * y and the phase (zeros for a phaseless sum), as doubles.
struct TableRow {
  const double* x;
  const double* vy;
  const double* phase;
  const double* amp;
  int count;
};

// Samples per block of table indices: the size of the `indices` scratch below.
inline constexpr int kTableBlock = 256;
// Points of one row summed together, each block of samples read once for all.
inline constexpr int kTablePoints = 4;

// The sums of the table transform at (u[p], v) for p < points (at most
// kTablePoints), every phase rounded to its table index exactly as the scalar
// transform rounds it:
//   re[p] = sum amp T(j + 1223),  im[p] = -sum amp T(j).
// `table` is the sine table; `indices` holds kTableBlock ints of scratch.
void table_sums(Isa isa, const TableRow& row, const double* u, int points, const float* table,
                int* indices, double* re, double* im);

}  // namespace pattern::kernels
