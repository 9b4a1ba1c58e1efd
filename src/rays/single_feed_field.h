// The aperture field of a single feed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "format/note_sink.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"
#include "rays/traced_grid.h"
#include "rays/worker_pool.h"

namespace rays {

// Everything the subreflector hits of a grid are found from: the tracer's
// inputs as a whole less the feed offsets, and the grid's size, step and
// place. Compared by their bits, so that -0 differs from 0 and a NaN equals
// itself: equal inputs promise hits of the same bits as a fresh trace.
struct HitInputs {
  std::array<std::uint64_t, sizeof(TraceSystem) / sizeof(std::uint64_t)> system{};
  std::array<std::uint64_t, 3> grid{};  // D, h, x_c
  int N = 0;
  bool operator==(const HitInputs&) const = default;
};

// The inputs of the hits that the grid of `s` finds with the tracer `system`.
HitInputs hit_inputs(const field::Setup& s, const TraceSystem& system);

// Where AMPLITUDE traces the rays of a grid before it takes them in grid
// order, those of a large grid on the pool's threads. The storage grows to
// the largest grid met and is reused after that.
struct SingleFeedWorkspace {
  explicit SingleFeedWorkspace(WorkerPool& pool) : threads(pool) {}
  GridThreads threads;
  std::vector<RayResult> rays;  // one per grid point, in grid order
  // The subreflector hit of every grid point, with what it was found from:
  // when only the feed has changed since, the rays are traced from the feed
  // over the same hits.
  std::vector<SubreflectorHit> hits;
  std::optional<HitInputs> hits_from;
};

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
                                                     SingleFeedWorkspace* work = nullptr);

}  // namespace rays
