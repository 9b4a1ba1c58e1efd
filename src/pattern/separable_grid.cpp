#include "pattern/separable_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

namespace pattern {

namespace {

using kernels::kBlockSamples;
using kernels::kSpan;

constexpr int kAnchorSpacing = 32;  // points between exact sines and cosines along an axis
// Columns or rows whose factors are held at once: a multiple of the anchor
// spacing (so that every panel starts on an anchor), of kSpan and of every
// tile's columns.
constexpr int kPanel = 256;
static_assert(kAnchorSpacing % kSpan == 0 && kPanel % kAnchorSpacing == 0);
// An axis is evenly spaced when every frequency lies this close (relative to
// the largest) to the line through its ends.
constexpr double kEvenTolerance = 8 * std::numeric_limits<double>::epsilon();
// Parts of the samples of a grid shared out among threads (see part_count):
// at most this many, of at least this many samples.
constexpr int kMostParts = 16;
constexpr int kPartSamples = 4 * kBlockSamples;

// One axis of the grid and the sample coordinate along it.
struct Axis {
  std::span<const double> f;  // frequencies, rad/m, before the shift
  double shift = 0;
  std::span<const core::Stored> pos;  // x or y of every sample, m
  double step = 0;                    // spacing of an evenly spaced axis
  int anchor_every = 1;               // exact factors at every this many points

  int size() const { return static_cast<int>(f.size()); }
};

Axis make_axis(std::span<const double> f, double shift, std::span<const core::Stored> pos) {
  Axis a{f, shift, pos};
  const std::size_t n = f.size();
  if (n < 2) return a;
  const double step = (f[n - 1] - f[0]) / static_cast<double>(n - 1);
  double largest = 0;
  for (double fi : f) largest = std::max(largest, std::abs(fi));
  bool even = std::isfinite(step) && std::isfinite(largest);
  for (std::size_t i = 0; i < n && even; ++i) {
    even = std::abs(f[i] - (f[0] + static_cast<double>(i) * step)) <= kEvenTolerance * largest;
  }
  if (even) {
    a.step = step;
    a.anchor_every = kAnchorSpacing;
  }
  return a;
}

int round_up(int n, int multiple) { return (n + multiple - 1) / multiple * multiple; }

// The product's orientation: columns along u unless columns along v make
// fewer sums once the columns are padded to whole tiles of the widest level
// (a single column along u would fill a whole tile).
struct Layout {
  Axis columns;
  Axis rows;
  bool transposed = false;  // columns along v
  int nu = 0;               // points along u
  int unit = 0;             // columns are stored in whole multiples of this
  int padded = 0;           // columns rounded up to whole units
  std::span<const core::Stored> amp;
  std::span<const core::Stored> phase;  // empty for a phaseless sum
  int samples = 0;
  kernels::Isa isa = kernels::Isa::Baseline;
  kernels::Tile tile{};
};

Layout make_layout(const FrequencyGrid& grid, const ApertureSampleSet& samples, kernels::Isa isa) {
  Layout l;
  l.isa = isa;
  l.tile = kernels::product_tile(isa);
  l.nu = static_cast<int>(grid.u.size());
  const int nv = static_cast<int>(grid.v.size());
  l.unit = std::max(l.tile.columns, kSpan);
  // The orientation decides which axis is stepped, and so the last bits of
  // the sums: it is chosen alike at every level, as the widest tile would pad.
  int widest = kSpan;
  for (kernels::Isa level : kernels::kEveryIsa) {
    widest = std::max(widest, kernels::product_tile(level).columns);
  }
  l.transposed = static_cast<long long>(round_up(nv, widest)) * l.nu <
                 static_cast<long long>(round_up(l.nu, widest)) * nv;
  const Axis u = make_axis(grid.u, grid.u_shift, samples.x);
  const Axis v = make_axis(grid.v, grid.v_shift, samples.y);
  l.columns = l.transposed ? v : u;
  l.rows = l.transposed ? u : v;
  l.padded = round_up(l.columns.size(), l.unit);
  l.amp = samples.amp;
  if (samples.phased) l.phase = samples.phase;
  l.samples = samples.count;
  return l;
}

// exp(-i f p(k)) of samples [k0, k0 + n) along `a` into (re, im).
void exact_factors(const Layout& l, const Axis& a, double f, int k0, int n, ShareScratch& w,
                   double* re, double* im) {
  const core::Stored* pos = a.pos.data() + k0;
  for (int s = 0; s < n; ++s) w.angle[s] = f * pos[s];
  kernels::sin_cos(l.isa, w.angle.data(), n, w.sine.data(), w.cosine.data());
  for (int s = 0; s < n; ++s) {
    re[s] = w.cosine[s];
    im[s] = -w.sine[s];
  }
}

// Column factors of an unevenly spaced axis: every one exact.
void fill_uneven_columns(const Layout& l, int k0, int n, int c0, int c1, int width,
                         ShareScratch& w) {
  for (int c = c0; c < c1; ++c) {
    exact_factors(l, l.columns, l.columns.f[static_cast<std::size_t>(c)], k0, n, w, w.col_re.data(),
                  w.col_im.data());
    for (int s = 0; s < n; ++s) {
      w.x_re[static_cast<std::size_t>(s * width + c - c0)] = w.col_re[s];
      w.x_im[static_cast<std::size_t>(s * width + c - c0)] = w.col_im[s];
    }
  }
}

// Column factors of an evenly spaced axis, each the product of a coarse
// factor (exact at every anchor, stepped by exp(-i kSpan step p) between) and
// a fine one exp(-i l step p), l < kSpan (stepped from 1), so that every row
// of the block is written in whole runs of kSpan columns.
void fill_even_columns(const Layout& l, int k0, int n, int c0, int c1, int width, ShareScratch& w) {
  const Axis& a = l.columns;
  double* fine_re = w.fine_re.data();
  double* fine_im = w.fine_im.data();
  exact_factors(l, a, a.step, k0, n, w, w.col_step_re.data(), w.col_step_im.data());
  std::fill_n(fine_re, n, 1.0);
  std::fill_n(fine_im, n, 0.0);
  kernels::step_lines(l.isa, kSpan, kSpan, fine_re, fine_im, w.col_step_re.data(),
                      w.col_step_im.data());
  const int spans = (c1 - c0 + kSpan - 1) / kSpan;
  const int anchor_spans = a.anchor_every / kSpan;
  double* coarse_re = w.coarse_re.data();
  double* coarse_im = w.coarse_im.data();
  for (int m = 0; m < spans; m += anchor_spans) {
    exact_factors(l, a, a.f[static_cast<std::size_t>(c0 + m * kSpan)], k0, n, w,
                  coarse_re + m * kBlockSamples, coarse_im + m * kBlockSamples);
  }
  exact_factors(l, a, kSpan * a.step, k0, n, w, w.col_step_re.data(), w.col_step_im.data());
  kernels::step_lines(l.isa, spans, anchor_spans, coarse_re, coarse_im, w.col_step_re.data(),
                      w.col_step_im.data());
  kernels::span_products(l.isa, n, spans, width, coarse_re, coarse_im, fine_re, fine_im,
                         w.x_re.data(), w.x_im.data());
}

// Column factors exp(-i f(c) p(k)) of samples [k0, k0 + n) for columns
// [c0, c1), c0 a multiple of kPanel, into rows of `width` (a multiple of the
// layout's unit). The columns from c1 - c0 on hold whatever factors were
// there: each column of sums depends on its own column of factors alone, and
// those of the padding are not read.
void fill_columns(const Layout& l, int k0, int n, int c0, int c1, int width, ShareScratch& w) {
  if (l.columns.anchor_every > 1) {
    fill_even_columns(l, k0, n, c0, c1, width, w);
  } else {
    fill_uneven_columns(l, k0, n, c0, c1, width, w);
  }
}

// Exact weighted row factors of row r, a(k) exp(-i f(r) q(k)) with the
// centre shifts folded into the phase, into (re, im).
void anchor_row(const Layout& l, int k0, int n, int r, ShareScratch& w, double* re, double* im) {
  const double g = l.rows.f[static_cast<std::size_t>(r)] + l.rows.shift;
  for (int s = 0; s < n; ++s) {
    const auto k = static_cast<std::size_t>(k0 + s);
    const double phase = l.phase.empty() ? 0.0 : double{l.phase[k]};
    w.angle[s] = phase - l.columns.shift * l.columns.pos[k] - g * l.rows.pos[k];
  }
  kernels::sin_cos(l.isa, w.angle.data(), n, w.sine.data(), w.cosine.data());
  for (int s = 0; s < n; ++s) {
    const double amp = l.amp[static_cast<std::size_t>(k0 + s)];
    re[s] = amp * w.cosine[s];
    im[s] = amp * w.sine[s];
  }
}

// Weighted row factors of samples [k0, k0 + n) for rows [r0, r1), r0 a
// multiple of kPanel: each exact at an anchor, or from the row before.
void fill_rows(const Layout& l, int k0, int n, int r0, int r1, ShareScratch& w) {
  const Axis& a = l.rows;
  for (int r = r0; r < r1; r += a.anchor_every) {
    const std::ptrdiff_t line = static_cast<std::ptrdiff_t>(r - r0) * kBlockSamples;
    anchor_row(l, k0, n, r, w, w.b_re.data() + line, w.b_im.data() + line);
  }
  if (a.anchor_every == 1) return;
  exact_factors(l, a, a.step, k0, n, w, w.row_step_re.data(), w.row_step_im.data());
  kernels::step_lines(l.isa, r1 - r0, a.anchor_every, w.b_re.data(), w.b_im.data(),
                      w.row_step_re.data(), w.row_step_im.data());
}

void size_scratch(ShareScratch& w, int rows) {
  fit(w.x_re, static_cast<std::size_t>(kBlockSamples) * kPanel);
  fit(w.x_im, static_cast<std::size_t>(kBlockSamples) * kPanel);
  fit(w.b_re, static_cast<std::size_t>(std::min(rows, kPanel)) * kBlockSamples);
  fit(w.b_im, static_cast<std::size_t>(std::min(rows, kPanel)) * kBlockSamples);
  for (auto* v : {&w.col_re, &w.col_im, &w.col_step_re, &w.col_step_im, &w.row_step_re,
                  &w.row_step_im, &w.angle, &w.sine, &w.cosine}) {
    fit(*v, kBlockSamples);
  }
  fit(w.fine_re, static_cast<std::size_t>(kSpan) * kBlockSamples);
  fit(w.fine_im, static_cast<std::size_t>(kSpan) * kBlockSamples);
  fit(w.coarse_re, static_cast<std::size_t>(kPanel / kSpan) * kBlockSamples);
  fit(w.coarse_im, static_cast<std::size_t>(kPanel / kSpan) * kBlockSamples);
}

// One block of samples into the sums of every row, a panel of rows and of
// columns at a time.
void sum_block(const Layout& l, int k0, int n, ShareScratch& w, double* sums_re, double* sums_im) {
  for (int p0 = 0; p0 < l.rows.size(); p0 += kPanel) {
    const int p1 = std::min(l.rows.size(), p0 + kPanel);
    fill_rows(l, k0, n, p0, p1, w);
    for (int c0 = 0; c0 < l.columns.size(); c0 += kPanel) {
      const int c1 = std::min(l.columns.size(), c0 + kPanel);
      const int width = round_up(c1 - c0, l.unit);
      fill_columns(l, k0, n, c0, c1, width, w);
      const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(p0) * l.padded + c0;
      kernels::accumulate(
          l.isa, {w.x_re.data(), w.x_im.data(), width, w.b_re.data(), w.b_im.data(), kBlockSamples,
                  n, p1 - p0, width, sums_re + first, sums_im + first, l.padded});
    }
  }
}

// Part `part` of `parts` of the samples into its own sums, every row.
void sum_part(const Layout& l, int part, int parts, GridWorkspace& ws, ShareScratch& w) {
  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(l.rows.size()) * l.padded;
  double* sums_re = ws.sums_re.data() + part * size;
  double* sums_im = ws.sums_im.data() + part * size;
  std::fill(sums_re, sums_re + size, 0.0);
  std::fill(sums_im, sums_im + size, 0.0);
  size_scratch(w, l.rows.size());
  const int begin = static_cast<int>(static_cast<long long>(l.samples) * part / parts);
  const int end = static_cast<int>(static_cast<long long>(l.samples) * (part + 1) / parts);
  for (int k0 = begin; k0 < end; k0 += kBlockSamples) {
    sum_block(l, k0, std::min(kBlockSamples, end - k0), w, sums_re, sums_im);
  }
}

// The parts' sums added in part order, and the powers.
void powers(const Layout& l, int parts, const GridWorkspace& ws, std::span<double> power) {
  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(l.rows.size()) * l.padded;
  for (int r = 0; r < l.rows.size(); ++r) {
    for (int c = 0; c < l.columns.size(); ++c) {
      const std::ptrdiff_t e = static_cast<std::ptrdiff_t>(r) * l.padded + c;
      double re = ws.sums_re[static_cast<std::size_t>(e)];
      double im = ws.sums_im[static_cast<std::size_t>(e)];
      for (int part = 1; part < parts; ++part) {
        re += ws.sums_re[static_cast<std::size_t>(part * size + e)];
        im += ws.sums_im[static_cast<std::size_t>(part * size + e)];
      }
      const std::size_t out = l.transposed ? static_cast<std::size_t>(l.nu) * c + r
                                           : static_cast<std::size_t>(l.nu) * r + c;
      power[out] = re * re + im * im;
    }
  }
}

// The samples of a grid large enough to share out among threads are summed
// in parts (as many as the samples fill, up to kMostParts, whatever the
// threads), each part by one thread, and the parts' sums added in order: no
// thread repeats another's factors, every point is summed alike whatever the
// threads, and a thread slowed by other work on the machine takes fewer parts.
int part_count(const Layout& l) {
  const double terms = static_cast<double>(l.padded) * l.rows.size() * l.samples;
  if (terms < kParallelTerms) return 1;
  return std::clamp(l.samples / kPartSamples, 1, kMostParts);
}

}  // namespace

void separable_grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                          GridWorkspace& ws, std::span<double> power) {
  const std::size_t points = grid.u.size() * grid.v.size();
  if (points == 0) return;
  if (samples.count <= 0) {
    std::fill(power.begin(), power.begin() + static_cast<std::ptrdiff_t>(points), 0.0);
    return;
  }
  const Layout l = make_layout(grid, samples, ws.isa());
  const int parts = part_count(l);
  const auto sums = static_cast<std::size_t>(parts) * static_cast<std::size_t>(l.rows.size()) *
                    static_cast<std::size_t>(l.padded);
  fit(ws.sums_re, sums);
  fit(ws.sums_im, sums);
  std::atomic<int> next_part{0};
  auto job = [&](int s) {
    for (int part = next_part++; part < parts; part = next_part++) {
      sum_part(l, part, parts, ws, ws.share(s));
    }
  };
  ws.pool().run(std::min(parts, ws.threads()), job);
  powers(l, parts, ws, power);
}

void direct_grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                       GridWorkspace& ws, std::span<double> power) {
  ShareScratch& w = ws.share(0);
  for (auto* v : {&w.angle, &w.sine, &w.cosine}) fit(*v, kBlockSamples);
  const std::size_t nu = grid.u.size();
  for (std::size_t j = 0; j < grid.v.size(); ++j) {
    const double v = grid.v[j] + grid.v_shift;
    for (std::size_t i = 0; i < nu; ++i) {
      const double u = grid.u[i] + grid.u_shift;
      double re = 0;
      double im = 0;
      for (int k0 = 0; k0 < samples.count; k0 += kBlockSamples) {
        const int n = std::min(kBlockSamples, samples.count - k0);
        for (int s = 0; s < n; ++s) {
          const auto k = static_cast<std::size_t>(k0 + s);
          const double psi = u * samples.x[k] + v * samples.y[k];
          w.angle[s] = samples.phased ? psi - samples.phase[k] : psi;
        }
        kernels::sin_cos(ws.isa(), w.angle.data(), n, w.sine.data(), w.cosine.data());
        for (int s = 0; s < n; ++s) {
          const double a = samples.amp[static_cast<std::size_t>(k0 + s)];
          re += a * w.cosine[s];
          im -= a * w.sine[s];
        }
      }
      power[nu * j + i] = re * re + im * im;
    }
  }
}

}  // namespace pattern
