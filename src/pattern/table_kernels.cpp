// The table transform's sums, compiled like its other vector kernels for
// three instruction sets. Indices of a block of samples first (a loop without
// sums, so it vectorises), then the sums in interleaved partial sums, added
// up in lane order at the end. The index arithmetic must round exactly as the
// scalar transform does: this file is compiled without contracting products
// and sums into fused multiply-adds (see the folder's CMakeLists.txt).
#include <immintrin.h>

#include <cmath>

#include "pattern/grid_kernels.h"
#include "pattern/transform.h"

namespace pattern::kernels {

namespace {

constexpr int kQuarterTurn = 1223;
constexpr int kTurn = 4 * kQuarterTurn;
constexpr double kStepsPerRadian = 778.5859816055503;    // 4892 / (2 pi)
constexpr double kTurnsPerStep = 0.0002044153720359771;  // 1 / 4892
// Whole turns of a phase below 2^51 turns in magnitude come from rounding to
// the nearest integer by adding and subtracting 1.5 2^52, then stepping one
// towards zero where that rounded away from it: exactly the truncation, in
// arithmetic that vectorises.
constexpr double kReducibleTurns = 0x1p51;
constexpr double kRoundingShift = 0x1.8p52;

// Table indices of samples [first, first + n); true when a phase was too
// large (or not a number) to reduce here, and the caller must use the scalar
// rounding for the block.
[[gnu::always_inline]] inline bool block_indices(const TableRow& row, double u, int first, int n,
                                                 int* indices) {
  int huge = 0;
  for (int k = 0; k < n; ++k) {
    const double psi = u * row.x[first + k] + row.vy[first + k] - row.phase[first + k];
    const double s = psi * kStepsPerRadian;
    const double t = s * kTurnsPerStep;
    huge |= !(std::abs(t) < kReducibleTurns);
    const double nearest = (t + kRoundingShift) - kRoundingShift;
    const double away = std::abs(nearest) > std::abs(t);
    const double turns = nearest - std::copysign(away, t);
    const double j = s - kTurn * turns + (kTurn + 0.5);
    indices[k] = ((j >= 0) & (j < 2 * kTurn + 1)) ? static_cast<int>(j) : kTurn;
  }
  return huge != 0;
}

// Sums of `points` points; each point's samples go to `Lanes` interleaved
// partial sums, added up in lane order at the end.
template <int Lanes>
[[gnu::always_inline]] inline void table_points(const TableRow& row, const double* u, int points,
                                                const float* table, int* indices, double* re,
                                                double* im) {
  double lane_re[kTablePoints][Lanes] = {};
  double lane_im[kTablePoints][Lanes] = {};
  static_assert(kTableBlock % Lanes == 0);
  for (int first = 0; first < row.count; first += kTableBlock) {
    const int n = row.count - first < kTableBlock ? row.count - first : kTableBlock;
    const double* amp = row.amp + first;
    for (int p = 0; p < points; ++p) {
      if (block_indices(row, u[p], first, n, indices)) {
        for (int k = 0; k < n; ++k) {
          indices[k] =
              table_index(u[p] * row.x[first + k] + row.vy[first + k] - row.phase[first + k]);
        }
      }
      double* sum_re = lane_re[p];
      double* sum_im = lane_im[p];
      int k = 0;
      for (; k + Lanes <= n; k += Lanes) {
        for (int l = 0; l < Lanes; ++l) {
          sum_re[l] += amp[k + l] * table[indices[k + l] + kQuarterTurn];
          sum_im[l] -= amp[k + l] * table[indices[k + l]];
        }
      }
      for (; k < n; ++k) {
        sum_re[k % Lanes] += amp[k] * table[indices[k] + kQuarterTurn];
        sum_im[k % Lanes] -= amp[k] * table[indices[k]];
      }
    }
  }
  for (int p = 0; p < points; ++p) {
    re[p] = 0;
    im[p] = 0;
    for (int l = 0; l < Lanes; ++l) {
      re[p] += lane_re[p][l];
      im[p] += lane_im[p][l];
    }
  }
}

void table_baseline(const TableRow& row, const double* u, int points, const float* table,
                    int* indices, double* re, double* im) {
  table_points<4>(row, u, points, table, indices, re, im);
}

__attribute__((target("avx2"))) void table_avx2(const TableRow& row, const double* u, int points,
                                                const float* table, int* indices, double* re,
                                                double* im) {
  table_points<8>(row, u, points, table, indices, re, im);
}

// AVX-512 has an exact rounding towards zero for every double and fast
// gathers, so its table sums are written out with the vector operations
// themselves: indices of a block as above, then sixteen table entries per
// gather. The zeroing forms with every lane set (kAll...) keep the compiler
// from reading undefined vectors.
constexpr __mmask8 kAll4 = 0xF;
constexpr __mmask8 kAll8 = 0xFF;
constexpr __mmask16 kAll16 = 0xFFFF;

// Table indices of samples [first, first + n), n a multiple of 8, exactly as
// the scalar rounding computes them.
__attribute__((target("avx512f"))) void indices_avx512(const TableRow& row, double u, int first,
                                                       int n, int* indices) {
  const __m512d vu = _mm512_set1_pd(u);
  for (int k = 0; k < n; k += 8) {
    const int f = first + k;
    const __m512d ux = _mm512_mul_pd(vu, _mm512_loadu_pd(row.x + f));
    const __m512d psi = _mm512_sub_pd(_mm512_add_pd(ux, _mm512_loadu_pd(row.vy + f)),
                                      _mm512_loadu_pd(row.phase + f));
    const __m512d s = _mm512_mul_pd(psi, _mm512_set1_pd(kStepsPerRadian));
    const __m512d t = _mm512_mul_pd(s, _mm512_set1_pd(kTurnsPerStep));
    const __m512d turns =
        _mm512_maskz_roundscale_pd(kAll8, t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512d j = _mm512_add_pd(_mm512_sub_pd(s, _mm512_mul_pd(_mm512_set1_pd(kTurn), turns)),
                                    _mm512_set1_pd(kTurn + 0.5));
    const __mmask8 inside = _mm512_cmp_pd_mask(j, _mm512_setzero_pd(), _CMP_GE_OQ) &
                            _mm512_cmp_pd_mask(j, _mm512_set1_pd(2 * kTurn + 1), _CMP_LT_OQ);
    const __m512d kept = _mm512_mask_blend_pd(inside, _mm512_set1_pd(kTurn), j);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(indices + k),
                        _mm512_maskz_cvttpd_epi32(kAll8, kept));
  }
}

// sum_re += amp T(j + 1223) and sum_im -= amp T(j) for eight samples, the
// table entries as eight single-precision values.
__attribute__((target("avx512f"))) inline void add_eight(const double* amp, __m256 cosine,
                                                         __m256 sine, __m512d& sum_re,
                                                         __m512d& sum_im) {
  const __m512d a = _mm512_loadu_pd(amp);
  sum_re = _mm512_add_pd(sum_re, _mm512_mul_pd(a, _mm512_maskz_cvtps_pd(kAll8, cosine)));
  sum_im = _mm512_sub_pd(sum_im, _mm512_mul_pd(a, _mm512_maskz_cvtps_pd(kAll8, sine)));
}

// The lower (half 0) or upper (half 1) eight of sixteen single-precision values.
template <int Half>
__attribute__((target("avx512f"))) inline __m256 eight_of(__m512 v) {
  return _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(kAll4, _mm512_castps_pd(v), Half));
}

__attribute__((target("avx512f"))) void table_avx512(const TableRow& row, const double* u,
                                                     int points, const float* table, int* indices,
                                                     double* re, double* im) {
  __m512d sum_re[kTablePoints][2];
  __m512d sum_im[kTablePoints][2];
  double tail_re[kTablePoints] = {};
  double tail_im[kTablePoints] = {};
  for (int p = 0; p < kTablePoints; ++p) {
    sum_re[p][0] = sum_re[p][1] = sum_im[p][0] = sum_im[p][1] = _mm512_setzero_pd();
  }
  const __m512 zero = _mm512_setzero_ps();
  for (int first = 0; first < row.count; first += kTableBlock) {
    const int n = row.count - first < kTableBlock ? row.count - first : kTableBlock;
    const int whole = n - n % 16;
    const double* amp = row.amp + first;
    for (int p = 0; p < points; ++p) {
      indices_avx512(row, u[p], first, whole, indices);
      __m512d re0 = sum_re[p][0], re1 = sum_re[p][1], im0 = sum_im[p][0], im1 = sum_im[p][1];
      for (int k = 0; k < whole; k += 16) {
        const __m512i j = _mm512_loadu_si512(indices + k);
        const __m512 sine = _mm512_mask_i32gather_ps(zero, kAll16, j, table, 4);
        const __m512 cosine = _mm512_mask_i32gather_ps(zero, kAll16, j, table + kQuarterTurn, 4);
        add_eight(amp + k, eight_of<0>(cosine), eight_of<0>(sine), re0, im0);
        add_eight(amp + k + 8, eight_of<1>(cosine), eight_of<1>(sine), re1, im1);
      }
      sum_re[p][0] = re0;
      sum_re[p][1] = re1;
      sum_im[p][0] = im0;
      sum_im[p][1] = im1;
      for (int k = whole; k < n; ++k) {
        const int j =
            table_index(u[p] * row.x[first + k] + row.vy[first + k] - row.phase[first + k]);
        tail_re[p] += amp[k] * table[j + kQuarterTurn];
        tail_im[p] -= amp[k] * table[j];
      }
    }
  }
  for (int p = 0; p < points; ++p) {
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, _mm512_add_pd(sum_re[p][0], sum_re[p][1]));
    re[p] = tail_re[p];
    for (double l : lanes) re[p] += l;
    _mm512_store_pd(lanes, _mm512_add_pd(sum_im[p][0], sum_im[p][1]));
    im[p] = tail_im[p];
    for (double l : lanes) im[p] += l;
  }
}

}  // namespace

void table_sums(Isa isa, const TableRow& row, const double* u, int points, const float* table,
                int* indices, double* re, double* im) {
  switch (isa) {
    case Isa::Avx512:
      return table_avx512(row, u, points, table, indices, re, im);
    case Isa::Avx2:
      return table_avx2(row, u, points, table, indices, re, im);
    case Isa::Baseline:
      break;
  }
  table_baseline(row, u, points, table, indices, re, im);
}

}  // namespace pattern::kernels
