// The aperture field of a feed array.
#pragma once

#include <limits>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "format/note_sink.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"
#include "rays/feed_array.h"
#include "rays/traced_grid.h"
#include "rays/worker_pool.h"

namespace rays {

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

// Where AMPLITUDES sums the rays of a large grid on the pool's threads before
// it takes the points in grid order. The storage grows to the largest grid
// met and is reused after that.
struct FeedArrayWorkspace {
  explicit FeedArrayWorkspace(WorkerPool& pool) : threads(pool) {}
  GridThreads threads;
  std::vector<ArrayPoint> points;  // one per grid point, in grid order
};

// Samples the aperture field of the feed array that parameter 30 and the feed
// table describe into `samples`, with the meaning and the parameters of the
// single-feed field (AMPLITUDE, single_feed_field.h). Each grid point sums one ray from every feed
// (the feed offsets added to parameters 20 to 22, which are left unchanged);
// the array has the size that parameter 30 carries (array_size).
//
// The refusal when the field cannot be computed: an array without feeds or
// whose amplitudes sum to zero, and every refusal of the single-feed field,
// with the parameter table as it was. The feed table is only read: the feed
// array dialogue (FEEDOFF) supplies it before an evaluation.
//
// With a workspace the rays of a large grid are traced on its pool's threads,
// then the points are taken in grid order: the results, notes included, are
// the same bits as without one.
std::variant<ApertureField, core::Refusal> AMPLITUDES(params::ParameterTable& p,
                                                      ApertureSamples& samples,
                                                      const FeedTable& feeds,
                                                      format::NoteSink& notes,
                                                      FeedArrayWorkspace* work = nullptr);

}  // namespace rays
