#include "pattern/grid_kernels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace pattern::kernels {

namespace {

// ---------------------------------------------------------------------------
// Block product. A register tile holds `Rows` rows of `Vectors` vectors of
// `Lanes` doubles; the samples of the block pass through it one at a time, so
// each element of C is one sequential sum.

template <int Lanes>
struct Vector {
  typedef double type __attribute__((vector_size(Lanes * sizeof(double))));
};

// Unaligned loads and stores; by reference, since vector values passed or
// returned by value would change the calling convention between targets.
template <typename V>
[[gnu::always_inline]] inline void load(V& v, const double* p) {
  std::memcpy(&v, p, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void store(double* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

template <int Lanes, int Vectors, int Rows>
[[gnu::always_inline]] inline void product_tile(const BlockProduct& b, int row, int column) {
  using V = typename Vector<Lanes>::type;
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
  for (; row + Rows <= b.rows; row += Rows) {
    for (int c = 0; c < b.columns; c += Lanes * Vectors) {
      product_tile<Lanes, Vectors, Rows>(b, row, c);
    }
  }
  if (row < b.rows) last_rows<Lanes, Vectors, Rows>(b, row, b.rows - row);
}

constexpr Tile kBaselineTile{4, 3};
constexpr Tile kAvx2Tile{8, 3};
constexpr Tile kAvx512Tile{16, 4};

void product_baseline(const BlockProduct& b) {
  product<2, kBaselineTile.columns / 2, kBaselineTile.rows>(b);
}

__attribute__((target("avx2,fma"))) void product_avx2(const BlockProduct& b) {
  product<4, kAvx2Tile.columns / 4, kAvx2Tile.rows>(b);
}

__attribute__((target("avx512f,fma"))) void product_avx512(const BlockProduct& b) {
  product<8, kAvx512Tile.columns / 8, kAvx512Tile.rows>(b);
}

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
constexpr double kReducibleAngle = 0x1p20;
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
  int outside = 0;
  for (int k = 0; k < n; ++k) {
    const double a = angle[k];
    outside |= !(std::abs(a) < kReducibleAngle);
    const double shifted = a * kTwoOverPi + kNearestShift;
    const double q = shifted - kNearestShift;
    const std::int64_t quadrant = std::bit_cast<std::int64_t>(shifted);
    const double r = ((a - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
    const double z = r * r;
    double ps = kSin[7];
    double pc = kCos[7];
    for (int i = 6; i >= 0; --i) {
      ps = kSin[i] + z * ps;
      pc = kCos[i] + z * pc;
    }
    const double sr = r + r * z * ps;
    const double cr = 1.0 + z * pc;
    const bool swap = (quadrant & 1) != 0;
    const double s = swap ? cr : sr;
    const double c = swap ? sr : cr;
    sine[k] = (quadrant & 2) != 0 ? -s : s;
    cosine[k] = ((quadrant + 1) & 2) != 0 ? -c : c;
  }
  if (outside == 0) return;
  for (int k = 0; k < n; ++k) {
    if (!(std::abs(angle[k]) < kReducibleAngle)) {
      sine[k] = std::sin(angle[k]);
      cosine[k] = std::cos(angle[k]);
    }
  }
}

void sin_cos_baseline(const double* angle, int n, double* sine, double* cosine) {
  sin_cos_block(angle, n, sine, cosine);
}

__attribute__((target("avx2,fma"))) void sin_cos_avx2(const double* angle, int n, double* sine,
                                                      double* cosine) {
  sin_cos_block(angle, n, sine, cosine);
}

__attribute__((target("avx512f,fma"))) void sin_cos_avx512(const double* angle, int n, double* sine,
                                                           double* cosine) {
  sin_cos_block(angle, n, sine, cosine);
}

}  // namespace

bool supported(Isa isa) {
  switch (isa) {
    case Isa::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
    case Isa::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case Isa::Baseline:
      break;
  }
  return true;
}

Isa widest_supported() {
  for (Isa isa : {Isa::Avx512, Isa::Avx2}) {
    if (supported(isa)) return isa;
  }
  return Isa::Baseline;
}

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

void accumulate(Isa isa, const BlockProduct& block) {
  switch (isa) {
    case Isa::Avx512:
      return product_avx512(block);
    case Isa::Avx2:
      return product_avx2(block);
    case Isa::Baseline:
      break;
  }
  product_baseline(block);
}

void sin_cos(Isa isa, const double* angle, int n, double* sine, double* cosine) {
  switch (isa) {
    case Isa::Avx512:
      return sin_cos_avx512(angle, n, sine, cosine);
    case Isa::Avx2:
      return sin_cos_avx2(angle, n, sine, cosine);
    case Isa::Baseline:
      break;
  }
  sin_cos_baseline(angle, n, sine, cosine);
}

}  // namespace pattern::kernels
