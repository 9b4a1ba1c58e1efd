// The aperture field of a single feed.
#pragma once

#include <array>
#include <limits>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "format/note_sink.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"
#include "rays/raytrace.h"
#include "rays/worker_pool.h"

namespace rays {

struct ApertureField {
  double refpow = 0;  // sum over stored rays of the squared reference amplitude
  double illpow =
      0;          // sum over stored rays of the squared amplitude before spilled rays are zeroed
  int count = 0;  // rays stored
};

// The rays of every feed of an array at one grid point, summed apart from
// the other points before the points are taken in grid order.
struct ArrayPoint {
  double re = 0, im = 0;  // summed field
  double x = 0, y = 0;    // amplitude-weighted sums of the crossings
  double L_min = std::numeric_limits<double>::infinity();  // path range of the rays summed
  double L_max = -std::numeric_limits<double>::infinity();
  double reference = 0;  // reference amplitude of the grid point
  bool dropped = false;  // a ray fell into the blockage disc
  bool spills = false;   // judged by the last feed's ray
  // The distances t of the rays that came out negative, in feed order; the
  // vector allocates only when a ray warns.
  std::vector<double> negative_t;
};

// The threads and storage with which AMPLITUDE and AMPLITUDES trace the rays
// of a large grid in parallel before they take them in grid order. The
// storage grows to the largest grid met and is reused after that.
struct TraceWorkspace {
  explicit TraceWorkspace(WorkerPool& threads) : pool(threads) {}
  WorkerPool& pool;
  std::vector<RayResult> rays;  // one per grid point, in grid order
  std::vector<long> row_start;  // index of the first point of each grid row, then the count
  // The subreflector hit of every grid point, with everything it was found
  // from: when only the feed has changed since, the rays are traced from the
  // feed over the same hits.
  std::vector<SubreflectorHit> hits;
  std::array<double, 19> hits_from{};
  bool hits_kept = false;
  std::vector<ArrayPoint> array_points;  // one per grid point, in grid order (AMPLITUDES)
};

// Grids of fewer points than this are traced on the calling thread alone.
inline constexpr long kParallelRays = 200;

// Samples the aperture field of one feed into `samples` and writes parameters
// 92, 124, 52, 53, 54, 134, 141, 150 and the geometry rows. The reference
// amplitudes are stored on every call, whatever the reference mode. Rays
// that find a negative distance to the dish are noted in `notes`, each at
// its grid point, in grid order.
//
// The refusal when the field cannot be computed, with the parameter table
// left exactly as it was. A refusal of the design, the wavelength, the grid
// size or a central ray that misses the dish comes before any sample is
// written; a grid whose every ray is blocked or unlit is refused after the
// loop, with the samples already overwritten.
//
// With a workspace the rays are traced first, those of a large grid on its
// pool's threads, over the subreflector hits kept from the last call when
// only the feed has changed since; everything else, notes included, follows
// the grid order, so the results are the same bits as without one.
std::variant<ApertureField, core::Refusal> AMPLITUDE(params::ParameterTable& p,
                                                     ApertureSamples& samples,
                                                     format::NoteSink& notes,
                                                     TraceWorkspace* work = nullptr);

}  // namespace rays
