// The table transform's sums, compiled for each instruction set. Every
// phase is rounded to its table index exactly as the scalar transform rounds
// it, without fused multiply-adds (see the project's CMakeLists.txt), and
// the sums are formed alike on every instruction set, products rounded
// before they are added.
//
// Most blocks of samples have phases far too small for the reduction to
// leave the table, which their largest magnitudes show before they are
// summed; those skip the per-term range check. The others take each index
// from the scalar rounding itself.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "pattern/grid_kernels.h"
#include "pattern/sine_table.h"
#include "pattern/transform.h"

#if KAVREL_X86
#include <immintrin.h>
#endif

namespace pattern::kernels {

namespace {

constexpr int kTurn = SineTable::kTurn;
// A phase below this in magnitude is below 2^30 turns by far, where the
// rounding of the reduction cannot carry its index outside 0 .. 9784.
constexpr double kUncheckedPhase = 1e6;

static_assert(kTableBlock % kTableLanes == 0);

// True when every phase of block b at (u, v) lies below kUncheckedPhase
// (false when one may not be finite).
bool unchecked_block(const TableSamples& s, int b, double u, double v) {
  return std::abs(u) * s.x_max[b] + std::abs(v) * s.y_max[b] + s.phase_max[b] < kUncheckedPhase;
}

// The arithmetic of an index, shared by every instruction set: V is a double
// or a vector of doubles, of samples k, k + 1, ... at the points u. Vectors
// are passed by reference: by value they would change the calling convention
// between targets. First the phases, as the scalar transform forms them.
template <typename V>
[[gnu::always_inline]] inline void phases(const V& u, const TableRow& row, int k, V& psi) {
  V x, vy, phase;
  std::memcpy(&x, row.samples->x + k, sizeof x);
  std::memcpy(&vy, row.vy + k, sizeof vy);
  std::memcpy(&phase, row.samples->phase + k, sizeof phase);
  psi = u * x + vy - phase;
}

// The phases in table steps and in turns.
template <typename V>
[[gnu::always_inline]] inline void phase_steps(const V& u, const TableRow& row, int k, V& steps,
                                               V& turns) {
  phases(u, row, k, steps);
  steps = steps * SineTable::kStepsPerRadian;
  turns = steps * SineTable::kTurnsPerStep;
}

// Then, from the whole turns (the turns truncated towards zero, each
// instruction set its own way), the index plus one half: truncated, the
// index.
template <typename V>
[[gnu::always_inline]] inline void index_and_half(const V& steps, const V& whole_turns, V& j) {
  j = steps - static_cast<double>(kTurn) * whole_turns + (kTurn + 0.5);
}

// The phase of sample k at (u, v).
[[gnu::always_inline]] inline double phase_of(const TableRow& row, double u, int k) {
  double psi;
  phases(u, row, k, psi);
  return psi;
}

// The partial sums of the points added up in lane order, sines into im
// (negated) and cosines into re. lanes[p] holds for lane l its sine at 2l and
// its cosine at 2l + 1.
void add_up(const double (*lanes)[2 * kTableLanes], int points, double* re, double* im) {
  for (int p = 0; p < points; ++p) {
    double sine = 0, cosine = 0;
    for (int l = 0; l < kTableLanes; ++l) {
      sine += lanes[p][2 * l];
      cosine += lanes[p][2 * l + 1];
    }
    re[p] = cosine;
    im[p] = -sine;
  }
}

// ---------------------------------------------------------------------------
// Baseline: the whole turns of a phase below 2^51 turns come from rounding to
// the nearest integer by adding and subtracting 1.5 2^52, then stepping one
// towards zero where that rounded away from it: exactly the truncation, in
// arithmetic that vectorises.

constexpr double kRoundingShift = 0x1.8p52;

[[gnu::always_inline]] inline int unchecked_index(double u, const TableRow& row, int k) {
  double steps, t, j;
  phase_steps(u, row, k, steps, t);
  const double nearest = (t + kRoundingShift) - kRoundingShift;
  const double away = std::abs(nearest) > std::abs(t);
  index_and_half(steps, nearest - std::copysign(away, t), j);
  return static_cast<int>(j);
}

void table_baseline(const TableRow& row, const double* u, int points, const float* pairs,
                    double* re, double* im) {
  const TableSamples& s = *row.samples;
  double lanes[kTablePoints][2 * kTableLanes] = {};
  int indices[kTableBlock];
  for (int first = 0, b = 0; first < s.count; first += kTableBlock, ++b) {
    const int n = s.count - first < kTableBlock ? s.count - first : kTableBlock;
    for (int p = 0; p < points; ++p) {
      if (unchecked_block(s, b, u[p], row.v)) {
        for (int k = 0; k < n; ++k) indices[k] = unchecked_index(u[p], row, first + k);
      } else {
        for (int k = 0; k < n; ++k) indices[k] = table_index(phase_of(row, u[p], first + k));
      }
      const double* amp = s.amp_twice + 2 * first;
      for (int k = 0; k < n; k += kTableLanes) {
        for (int i = 0; i < 2 * kTableLanes; ++i) {
          lanes[p][i] += amp[2 * k + i] * pairs[2 * indices[k + i / 2] + i % 2];
        }
      }
    }
  }
  add_up(lanes, points, re, im);
}

#if KAVREL_X86
// ---------------------------------------------------------------------------
// AVX2: four samples per vector, the table entries of four indices gathered
// as four pairs.

__attribute__((target("avx2"))) inline __m128i indices_avx2(__m256d u, const TableRow& row, int k) {
  __m256d steps, t, j;
  phase_steps(u, row, k, steps, t);
  index_and_half(steps, _mm256_round_pd(t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), j);
  return _mm256_cvttpd_epi32(j);
}

// Adds the terms of four samples with indices j, amplitudes amp (twice
// over), to the lanes of their sines and cosines.
__attribute__((target("avx2"))) inline void add_four(__m128i j, const float* pairs,
                                                     const double* amp, __m256d& first,
                                                     __m256d& second) {
  const __m256i all = _mm256_set1_epi64x(-1);
  const __m256i pair = _mm256_mask_i32gather_epi64(
      _mm256_setzero_si256(), reinterpret_cast<const long long*>(pairs), j, all, 8);
  const __m256 v = _mm256_castsi256_ps(pair);
  const __m256d low = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
  const __m256d high = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
  first = _mm256_add_pd(first, _mm256_mul_pd(_mm256_loadu_pd(amp), low));
  second = _mm256_add_pd(second, _mm256_mul_pd(_mm256_loadu_pd(amp + 4), high));
}

// The eight samples from k on for the point at vu: their terms added to l.
__attribute__((target("avx2"))) inline void add_eight_avx2(__m256d vu, const TableRow& row,
                                                           const float* pairs, int k,
                                                           __m256d (&l)[4]) {
  const double* amp = row.samples->amp_twice + 2 * k;
  add_four(indices_avx2(vu, row, k), pairs, amp, l[0], l[1]);
  add_four(indices_avx2(vu, row, k + 4), pairs, amp + 8, l[2], l[3]);
}

__attribute__((target("avx2"))) void table_avx2(const TableRow& row, const double* u, int points,
                                                const float* pairs, double* re, double* im) {
  const TableSamples& s = *row.samples;
  __m256d sums[kTablePoints][4];
  for (auto& point : sums) {
    for (auto& v : point) v = _mm256_setzero_pd();
  }
  alignas(16) int indices[kTableLanes];
  for (int first = 0, b = 0; first < s.count; first += kTableBlock, ++b) {
    const int end = s.count - first < kTableBlock ? s.count : first + kTableBlock;
    int p = 0;
    for (; p + 1 < points && unchecked_block(s, b, u[p], row.v) &&
           unchecked_block(s, b, u[p + 1], row.v);
         p += 2) {
      const __m256d ua = _mm256_set1_pd(u[p]), ub = _mm256_set1_pd(u[p + 1]);
      for (int k = first; k < end; k += kTableLanes) {
        add_eight_avx2(ua, row, pairs, k, sums[p]);
        add_eight_avx2(ub, row, pairs, k, sums[p + 1]);
      }
    }
    for (; p < points; ++p) {
      const __m256d vu = _mm256_set1_pd(u[p]);
      if (unchecked_block(s, b, u[p], row.v)) {
        for (int k = first; k < end; k += kTableLanes) add_eight_avx2(vu, row, pairs, k, sums[p]);
        continue;
      }
      for (int k = first; k < end; k += kTableLanes) {
        for (int l = 0; l < kTableLanes; ++l) indices[l] = table_index(phase_of(row, u[p], k + l));
        const double* amp = s.amp_twice + 2 * k;
        add_four(_mm_load_si128(reinterpret_cast<const __m128i*>(indices)), pairs, amp, sums[p][0],
                 sums[p][1]);
        add_four(_mm_load_si128(reinterpret_cast<const __m128i*>(indices + 4)), pairs, amp + 8,
                 sums[p][2], sums[p][3]);
      }
    }
  }
  double lanes[kTablePoints][2 * kTableLanes];
  for (int p = 0; p < points; ++p) {
    for (int v = 0; v < 4; ++v) _mm256_storeu_pd(lanes[p] + 4 * v, sums[p][v]);
  }
  add_up(lanes, points, re, im);
}

// ---------------------------------------------------------------------------
// AVX-512: eight samples per vector, the table entries of eight indices
// gathered as eight pairs, two points summed over each load of the samples.
// The zeroing forms with every lane set (kAll...) keep the compiler from
// reading undefined vectors.

constexpr __mmask8 kAll4 = 0xF;
constexpr __mmask8 kAll8 = 0xFF;

// An index j held as the double 2^52 + j, whose bits are kIndexBias + j.
constexpr double kIndexShift = 0x1p52;
constexpr long long kIndexBias = 0x4330000000000000;

__attribute__((target("avx512f"))) inline __m512i indices_avx512(__m512d u, const TableRow& row,
                                                                 int k) {
  __m512d steps, t, j;
  phase_steps(u, row, k, steps, t);
  index_and_half(steps,
                 _mm512_maskz_roundscale_pd(kAll8, t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), j);
  // j lies in [0, 9785): adding 2^52 rounded towards zero truncates it.
  return _mm512_castpd_si512(_mm512_maskz_add_round_pd(kAll8, j, _mm512_set1_pd(kIndexShift),
                                                       _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}

// The lower (half 0) or upper (half 1) eight of sixteen single-precision values.
template <int Half>
__attribute__((target("avx512f"))) inline __m256 eight_of(__m512 v) {
  return _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(kAll4, _mm512_castps_pd(v), Half));
}

// Adds the terms of eight samples with indices j (biased by kIndexBias),
// amplitudes amp (twice over), to the lanes of their sines and cosines. The
// gather's addresses wrap around: the base is moved back by the bias.
__attribute__((target("avx512f"))) inline void add_eight(__m512i j, const float* pairs,
                                                         const double* amp, __m512d& first,
                                                         __m512d& second) {
  const auto* base = reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(pairs) -
                                                   (static_cast<std::uintptr_t>(kIndexBias) << 3));
  const __m512i pair = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), kAll8, j, base, 8);
  const __m512 v = _mm512_castsi512_ps(pair);
  const __m512d low = _mm512_maskz_cvtps_pd(kAll8, eight_of<0>(v));
  const __m512d high = _mm512_maskz_cvtps_pd(kAll8, eight_of<1>(v));
  first = _mm512_add_pd(first, _mm512_mul_pd(_mm512_loadu_pd(amp), low));
  second = _mm512_add_pd(second, _mm512_mul_pd(_mm512_loadu_pd(amp + 8), high));
}

__attribute__((target("avx512f"))) void table_avx512(const TableRow& row, const double* u,
                                                     int points, const float* pairs, double* re,
                                                     double* im) {
  const TableSamples& s = *row.samples;
  __m512d sums[kTablePoints][2];
  for (auto& point : sums) point[0] = point[1] = _mm512_setzero_pd();
  alignas(64) long long indices[kTableLanes];
  for (int first = 0, b = 0; first < s.count; first += kTableBlock, ++b) {
    const int end = s.count - first < kTableBlock ? s.count : first + kTableBlock;
    int p = 0;
    for (; p + 1 < points && unchecked_block(s, b, u[p], row.v) &&
           unchecked_block(s, b, u[p + 1], row.v);
         p += 2) {
      __m512d a0 = sums[p][0], a1 = sums[p][1], b0 = sums[p + 1][0], b1 = sums[p + 1][1];
      const __m512d ua = _mm512_set1_pd(u[p]), ub = _mm512_set1_pd(u[p + 1]);
      for (int k = first; k < end; k += kTableLanes) {
        add_eight(indices_avx512(ua, row, k), pairs, s.amp_twice + 2 * k, a0, a1);
        add_eight(indices_avx512(ub, row, k), pairs, s.amp_twice + 2 * k, b0, b1);
      }
      sums[p][0] = a0;
      sums[p][1] = a1;
      sums[p + 1][0] = b0;
      sums[p + 1][1] = b1;
    }
    for (; p < points; ++p) {
      __m512d l0 = sums[p][0], l1 = sums[p][1];
      const __m512d vu = _mm512_set1_pd(u[p]);
      if (unchecked_block(s, b, u[p], row.v)) {
        for (int k = first; k < end; k += kTableLanes) {
          add_eight(indices_avx512(vu, row, k), pairs, s.amp_twice + 2 * k, l0, l1);
        }
      } else {
        for (int k = first; k < end; k += kTableLanes) {
          for (int l = 0; l < kTableLanes; ++l)
            indices[l] = kIndexBias + table_index(phase_of(row, u[p], k + l));
          add_eight(_mm512_load_si512(indices), pairs, s.amp_twice + 2 * k, l0, l1);
        }
      }
      sums[p][0] = l0;
      sums[p][1] = l1;
    }
  }
  double lanes[kTablePoints][2 * kTableLanes];
  for (int p = 0; p < points; ++p) {
    _mm512_storeu_pd(lanes[p], sums[p][0]);
    _mm512_storeu_pd(lanes[p] + 8, sums[p][1]);
  }
  add_up(lanes, points, re, im);
}

constexpr Builds kTableSums{table_baseline, table_avx2, table_avx512};
#else
constexpr Builds kTableSums{table_baseline};
#endif

}  // namespace

void table_sums(Isa isa, const TableRow& row, const double* u, int points, const float* pairs,
                double* re, double* im) {
  kTableSums[isa](row, u, points, pairs, re, im);
}

}  // namespace pattern::kernels
