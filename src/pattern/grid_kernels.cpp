/*
 * Computes the numeric kernels of the grid transform: a complex block product accumulated in
 * register tiles, sine and cosine of an angle array, the factor recurrences down the lines of a
 * block, and the span products of coarse and fine factors. Each kernel is one inline template body
 * compiled as a baseline build and, on x86, again under AVX2 and AVX-512 target attributes. Builds
 * tables hold these builds, and the public functions at the end pick one by Isa. product_tile
 * reports the tile shape each product build is instantiated with.
 */
#include "pattern/grid_kernels.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pattern::kernels {

namespace {

// ---------------------------------------------------------------------------
// Block product. A register tile holds `Rows` rows of `Vectors` vectors of
// `Lanes` doubles; the samples of the block pass through it one at a time, so
// each element of C is one sequential sum.

template <int Lanes>
struct Vector {
  // GCC vector extension of Lanes doubles; arithmetic on it acts lane by lane, so Lanes 4 gives
  // one 32-byte vector.
  typedef double type __attribute__((vector_size(Lanes * sizeof(double))));
};

// Unaligned loads and stores; by reference, since vector values passed or
// returned by value would change the calling convention between targets.
template <typename V>
[[gnu::always_inline]] inline void load(V& v, const double* p) {
  // memcpy has no alignment demand, so a vector may start at any column offset of C or X.
  std::memcpy(&v, p, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void store(double* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Adds B times X, complex, into Rows rows of C from `row` and Lanes * Vectors columns from
// `column`. B has one row per C row and one column per sample; X has one row per sample. The tile
// always reads and writes its full width, so C and X rows must be addressable up to the next
// multiple of Lanes * Vectors past b.columns.
template <int Lanes, int Vectors, int Rows>
[[gnu::always_inline]] inline void product_tile(const BlockProduct& b, int row, int column) {
  using V = typename Vector<Lanes>::type;
  // The accumulators start from the current C, so calls over successive sample blocks add up.
  V re[Rows][Vectors];
  V im[Rows][Vectors];
  for (int r = 0; r < Rows; ++r) {
    for (int v = 0; v < Vectors; ++v) {
      load(re[r][v], b.c_re + (row + r) * b.c_stride + column + v * Lanes);
      load(im[r][v], b.c_im + (row + r) * b.c_stride + column + v * Lanes);
    }
  }
  const double* b_re = b.b_re + row * b.b_stride;
  const double* b_im = b.b_im + row * b.b_stride;
  // Samples run in order s = 0, 1, .. for every element, and each B value is broadcast over all
  // lanes of its row.
  for (int s = 0; s < b.samples; ++s) {
    V x_re[Vectors];
    V x_im[Vectors];
    for (int v = 0; v < Vectors; ++v) {
      load(x_re[v], b.x_re + s * b.x_stride + column + v * Lanes);
      load(x_im[v], b.x_im + s * b.x_stride + column + v * Lanes);
    }
    for (int r = 0; r < Rows; ++r) {
      const double br = b_re[r * b.b_stride + s];
      const double bi = b_im[r * b.b_stride + s];
      for (int v = 0; v < Vectors; ++v) {
        // (x_re + i x_im)(br + i bi): the real part is x_re br - x_im bi and the imaginary part
        // x_re bi + x_im br, each term added on its own.
        re[r][v] += x_re[v] * br;
        re[r][v] -= x_im[v] * bi;
        im[r][v] += x_re[v] * bi;
        im[r][v] += x_im[v] * br;
      }
    }
  }
  for (int r = 0; r < Rows; ++r) {
    for (int v = 0; v < Vectors; ++v) {
      store(b.c_re + (row + r) * b.c_stride + column + v * Lanes, re[r][v]);
      store(b.c_im + (row + r) * b.c_stride + column + v * Lanes, im[r][v]);
    }
  }
}

// The last rows, fewer than a tile, in one shorter tile.
template <int Lanes, int Vectors, int Rows>
[[gnu::always_inline]] inline void last_rows(const BlockProduct& b, int row, int rows) {
  // Drops one row per step until Rows - 1 equals the rows left. With Rows 3 and one row left: 1 <
  // 2 recurses to Rows 2, then 1 < 1 fails and single-row tiles run. Rows 1 does nothing, which is
  // never reached because `rows` is at least 1.
  if constexpr (Rows > 1) {
    if (rows < Rows - 1) return last_rows<Lanes, Vectors, Rows - 1>(b, row, rows);
    for (int c = 0; c < b.columns; c += Lanes * Vectors) {
      product_tile<Lanes, Vectors, Rows - 1>(b, row, c);
    }
  }
}

// All tiles of the block.
template <int Lanes, int Vectors, int Rows>
[[gnu::always_inline]] inline void product(const BlockProduct& b) {
  int row = 0;
  // Full tiles first; the remaining b.rows mod Rows rows go to last_rows. With 10 rows and Rows 3:
  // tiles at rows 0, 3 and 6, then one single-row tile at row 9.
  for (; row + Rows <= b.rows; row += Rows) {
    for (int c = 0; c < b.columns; c += Lanes * Vectors) {
      product_tile<Lanes, Vectors, Rows>(b, row, c);
    }
  }
  if (row < b.rows) last_rows<Lanes, Vectors, Rows>(b, row, b.rows - row);
}

// The same constants instantiate the builds and are returned by product_tile, so the reported
// shape is the one each build computes with.
constexpr Tile kBaselineTile{4, 3};
constexpr Tile kAvx2Tile{8, 3};
constexpr Tile kAvx512Tile{16, 4};

void product_baseline(const BlockProduct& b) {
  // Two lanes make one 128-bit vector; the tile's columns are split into columns / 2 vectors.
  product<2, kBaselineTile.columns / 2, kBaselineTile.rows>(b);
}

#if KAVREL_X86
// The target attribute compiles this body with AVX2 and FMA whatever the build flags are, so it
// may run only on a CPU that has them.
__attribute__((target("avx2,fma"))) void product_avx2(const BlockProduct& b) {
  product<4, kAvx2Tile.columns / 4, kAvx2Tile.rows>(b);
}

__attribute__((target("avx512f,fma"))) void product_avx512(const BlockProduct& b) {
  product<8, kAvx512Tile.columns / 8, kAvx512Tile.rows>(b);
}

// On other targets only the baseline build is given.
constexpr Builds kProduct{product_baseline, product_avx2, product_avx512};
#else
constexpr Builds kProduct{product_baseline};
#endif

// ---------------------------------------------------------------------------
// Sine and cosine. The angle is reduced by the nearest multiple q of pi/2,
// with pi/2 split in three parts of which the first two multiply by q (below
// 2^20) without rounding; both functions then come from their Taylor series
// on [-pi/4, pi/4] (the first omitted terms are below 1e-19) and the quadrant
// q mod 4, read from the low bits of the rounded double, picks and signs them.

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// At 2^20 and above, q times the first two parts of pi/2 is no longer exact, so such angles take
// the library functions.
constexpr double kReducibleAngle = 0x1p20;
// For |x| below 2^51 the sum has its units digit in the last mantissa bit, so its low bits hold
// the rounded integer in two's complement.
constexpr double kNearestShift = 0x1.8p52;  // adding and subtracting it rounds to an integer

// Taylor coefficients: -1/3!, 1/5!, .. 1/17! and -1/2!, 1/4!, .. 1/16!.
constexpr double kSin[] = {
    -1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
constexpr double kCos[] = {
    -1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
    -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};

[[gnu::always_inline]] inline void sin_cos_block(const double* angle, int n, double* sine,
                                                 double* cosine) {
  // Out-of-range angles are only flagged with OR, so the main loop stays branch-free. NaN fails
  // the comparison and is flagged as well.
  int outside = 0;
  for (int k = 0; k < n; ++k) {
    const double a = angle[k];
    outside |= !(std::abs(a) < kReducibleAngle);
    const double shifted = a * kTwoOverPi + kNearestShift;
    const double q = shifted - kNearestShift;
    // The low bits give q mod 4 even for negative q. For a = 2.0, a * 2/pi is about 1.27, q = 1
    // and the quadrant is 1. For q = -1, shifted is 1.5 * 2^52 - 1, whose low bits 11 give 3.
    const std::int64_t quadrant = std::bit_cast<std::int64_t>(shifted);
    // Subtracting the largest part first keeps r accurate; r lies in about [-pi/4, pi/4].
    const double r = ((a - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
    const double z = r * r;
    double ps = kSin[7];
    double pc = kCos[7];
    // Horner's scheme in z = r^2 from the highest coefficient, so sin r ≈ r + r z ps and cos r ≈ 1
    // + z pc.
    for (int i = 6; i >= 0; --i) {
      ps = kSin[i] + z * ps;
      pc = kCos[i] + z * pc;
    }
    const double sr = r + r * z * ps;
    const double cr = 1.0 + z * pc;
    // For q mod 4 = 0, 1, 2, 3 the result (sin, cos) is (sr, cr), (cr, -sr), (-sr, -cr), (-cr,
    // sr), matching sin and cos of r + q pi/2.
    const bool swap = (quadrant & 1) != 0;
    const double s = swap ? cr : sr;
    const double c = swap ? sr : cr;
    sine[k] = (quadrant & 2) != 0 ? -s : s;
    cosine[k] = ((quadrant + 1) & 2) != 0 ? -c : c;
  }
  // The second pass runs only if some angle was flagged, and it overwrites just those entries;
  // infinite or NaN input gives the library's NaN.
  if (outside == 0) return;
  for (int k = 0; k < n; ++k) {
    if (!(std::abs(angle[k]) < kReducibleAngle)) {
      sine[k] = std::sin(angle[k]);
      cosine[k] = std::cos(angle[k]);
    }
  }
}

// All three sine builds share one body; only the instruction set differs.
void sin_cos_baseline(const double* angle, int n, double* sine, double* cosine) {
  sin_cos_block(angle, n, sine, cosine);
}

#if KAVREL_X86
__attribute__((target("avx2,fma"))) void sin_cos_avx2(const double* angle, int n, double* sine,
                                                      double* cosine) {
  sin_cos_block(angle, n, sine, cosine);
}

__attribute__((target("avx512f,fma"))) void sin_cos_avx512(const double* angle, int n, double* sine,
                                                           double* cosine) {
  sin_cos_block(angle, n, sine, cosine);
}

constexpr Builds kSinCos{sin_cos_baseline, sin_cos_avx2, sin_cos_avx512};
#else
constexpr Builds kSinCos{sin_cos_baseline};
#endif

// ---------------------------------------------------------------------------
// Factor recurrences of the separable transform. Eight samples at a time run
// down the lines in registers.

[[gnu::always_inline]] inline void step_block(int lines, int every, double* __restrict re,
                                              double* __restrict im,
                                              const double* __restrict step_re,
                                              const double* __restrict step_im) {
  using Eight = Vector<8>::type;
  // Samples go eight at a time with no remainder loop, so the block length must be a multiple of
  // 8.
  static_assert(kBlockSamples % 8 == 0);
  for (int s = 0; s < kBlockSamples; s += 8) {
    Eight sr, si, r_re, r_im;
    load(sr, step_re + s);
    load(si, step_im + s);
    load(r_re, re + s);
    load(r_im, im + s);
    for (int r = 1; r < lines; ++r) {
      double* line_re = re + r * kBlockSamples + s;
      double* line_im = im + r * kBlockSamples + s;
      if (r % every == 0) {
        load(r_re, line_re);
        load(r_im, line_im);
        continue;
      }
      // The new real part is held apart because the imaginary update still needs the old r_re.
      const Eight next_re = r_re * sr - r_im * si;
      r_im = r_re * si + r_im * sr;
      r_re = next_re;
      store(line_re, r_re);
      store(line_im, r_im);
    }
  }
}

[[gnu::always_inline]] inline void span_block(int n, int spans, int width,
                                              const double* __restrict coarse_re,
                                              const double* __restrict coarse_im,
                                              const double* __restrict fine_re,
                                              const double* __restrict fine_im,
                                              double* __restrict x_re, double* __restrict x_im) {
  // For each sample s, row s of X gets coarse factor m times fine factor f at column m * kSpan + f
  // for m < spans. Columns from spans * kSpan to `width` are left untouched.
  for (int s = 0; s < n; ++s) {
    // The fine factors of sample s are copied once and reused for every span.
    double e_re[kSpan];
    double e_im[kSpan];
    for (int f = 0; f < kSpan; ++f) {
      e_re[f] = fine_re[f * kBlockSamples + s];
      e_im[f] = fine_im[f * kBlockSamples + s];
    }
    // The cast keeps s * width from being computed in int.
    double* row_re = x_re + static_cast<std::ptrdiff_t>(s) * width;
    double* row_im = x_im + static_cast<std::ptrdiff_t>(s) * width;
    for (int m = 0; m < spans; ++m) {
      const double c_re = coarse_re[m * kBlockSamples + s];
      const double c_im = coarse_im[m * kBlockSamples + s];
      for (int f = 0; f < kSpan; ++f) {
        row_re[m * kSpan + f] = c_re * e_re[f] - c_im * e_im[f];
        row_im[m * kSpan + f] = c_re * e_im[f] + c_im * e_re[f];
      }
    }
  }
}

using StepLines = void(int, int, double*, double*, const double*, const double*);
using SpanProducts = void(int, int, int, const double*, const double*, const double*, const double*,
                          double*, double*);

void step_baseline(int lines, int every, double* re, double* im, const double* step_re,
                   const double* step_im) {
  step_block(lines, every, re, im, step_re, step_im);
}

void span_baseline(int n, int spans, int width, const double* coarse_re, const double* coarse_im,
                   const double* fine_re, const double* fine_im, double* x_re, double* x_im) {
  span_block(n, spans, width, coarse_re, coarse_im, fine_re, fine_im, x_re, x_im);
}

#if KAVREL_X86
__attribute__((target("avx2,fma"))) void step_avx2(int lines, int every, double* re, double* im,
                                                   const double* step_re, const double* step_im) {
  step_block(lines, every, re, im, step_re, step_im);
}

__attribute__((target("avx512f,fma"))) void step_avx512(int lines, int every, double* re,
                                                        double* im, const double* step_re,
                                                        const double* step_im) {
  step_block(lines, every, re, im, step_re, step_im);
}

__attribute__((target("avx2,fma"))) void span_avx2(int n, int spans, int width,
                                                   const double* coarse_re, const double* coarse_im,
                                                   const double* fine_re, const double* fine_im,
                                                   double* x_re, double* x_im) {
  span_block(n, spans, width, coarse_re, coarse_im, fine_re, fine_im, x_re, x_im);
}

__attribute__((target("avx512f,fma"))) void span_avx512(
    int n, int spans, int width, const double* coarse_re, const double* coarse_im,
    const double* fine_re, const double* fine_im, double* x_re, double* x_im) {
  span_block(n, spans, width, coarse_re, coarse_im, fine_re, fine_im, x_re, x_im);
}

constexpr Builds<StepLines> kStepLines{step_baseline, step_avx2, step_avx512};
constexpr Builds<SpanProducts> kSpanProducts{span_baseline, span_avx2, span_avx512};
#else
constexpr Builds<StepLines> kStepLines{step_baseline};
constexpr Builds<SpanProducts> kSpanProducts{span_baseline};
#endif

}  // namespace

// Baseline falls through to the baseline tile after the switch.
Tile product_tile(Isa isa) {
  switch (isa) {
    case Isa::Avx512:
      return kAvx512Tile;
    case Isa::Avx2:
      return kAvx2Tile;
    case Isa::Baseline:
      break;
  }
  return kBaselineTile;
}

// Runs the product build of `isa`; the AVX builds need a CPU with those instructions.
void accumulate(Isa isa, const BlockProduct& block) { kProduct[isa](block); }

// Fills sine[k] and cosine[k] for k < n with the build of `isa`.
void sin_cos(Isa isa, const double* angle, int n, double* sine, double* cosine) {
  kSinCos[isa](angle, n, sine, cosine);
}

void step_lines(Isa isa, int lines, int every, double* re, double* im, const double* step_re,
                const double* step_im) {
  kStepLines[isa](lines, every, re, im, step_re, step_im);
}

// Fills n rows of X, each `width` values apart, with coarse-times-fine products.
void span_products(Isa isa, int n, int spans, int width, const double* coarse_re,
                   const double* coarse_im, const double* fine_re, const double* fine_im,
                   double* x_re, double* x_im) {
  kSpanProducts[isa](n, spans, width, coarse_re, coarse_im, fine_re, fine_im, x_re, x_im);
}

}  // namespace pattern::kernels
