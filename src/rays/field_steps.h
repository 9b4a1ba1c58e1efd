// The steps that the single-feed aperture field shares with the feed-array
// variant: taper, grid, illumination of a grid point, phase, the central-hole
// term of the spillover loss, and the refusals of an unusable grid.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/notes.h"
#include "format/note_sink.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"
#include "rays/raytrace.h"

namespace rays::field {

// What the grid loop needs, derived from the table once per aperture field
// (after the geometry has been derived).
struct Setup {
  double mode = 0;        // reference mode m = trunc(|parameter 43|)
  double taper = 0;       // T, parameter 41, dB
  double k = 0, g = 0;    // taper constants: 1 - edge amplitude ratio; dB to neper
  double beam_width = 0;  // parameter 124, degrees
  double D = 0, x_min = 0, x_c = 0, xs_max = 0, F = 0, lambda = 0;
  double theta_c = 0;       // focal angle of the aperture centre, radians
  int N = 0;                // grid half-count
  double h = 0;             // grid step
  double x_F = 0, y_F = 0;  // feed pattern maximum in the aperture
  double c0 = 0;            // space attenuation of the aperture centre
  double x_b = 0, R_b = 0;  // blockage disc in the aperture plane
};

// The refusal when the wavelength cannot be used (not positive, or so long
// that the closed-form beam width has no arc sine).
std::optional<core::Refusal> wavelength_refusal(const params::ParameterTable& p);

// The refusal when parameter 30 asks for no rays or for more grid points than
// the aperture arrays hold.
std::optional<core::Refusal> ray_count_refusal(const params::ParameterTable& p);

// The refusal of the checks that come before any sample is written: derives
// the geometry into `p`, then checks the wavelength and the ray count.
std::optional<core::Refusal> refusal_before_tracing(params::ParameterTable& p);

// True when every parameter an aperture field writes is finite.
bool outputs_finite(const params::ParameterTable& p);

// The tracer's warning note for a ray whose distance to the dish came out
// negative, placed at `grid_point` (none for the central ray).
void note_negative_distance(const RayResult& ray, std::optional<long> grid_point,
                            format::NoteSink& notes);

// Stores sample k (counted from 0), narrowing it to single precision.
void store(ApertureSamples& samples, int k, double x_a, double y_a, double amp, double phase,
           double x, double y, double ref);

// Derives the setup. Call after GEOMETRY and after both refusals passed.
Setup setup(const params::ParameterTable& p);

// Feed taper times space attenuation at grid point (x, y) with design-point
// radius r, and the reference amplitude of the ideal centred system there.
struct Illumination {
  double amplitude;  // a = S A
  double reference;  // b = A_ref / (1 + rho^2 / (2F)^2)
};
Illumination illumination(const Setup& s, double x, double y, double r);

// True when the aperture crossing (x_a, y_a) lies inside the blockage disc;
// a crossing exactly on its circle is not blocked.
bool blocked(const Setup& s, double x_a, double y_a);

// Phase of path length L in radians: 2 pi (L - lambda AINT(L / lambda)) / lambda.
double phase_of(double L, double lambda);

// Parameter 141: spillover loss in percent, with the central-hole term when the
// aperture contains the paraboloid axis. rho_d0 is output 11 of the central ray.
double spillover_loss(const Setup& s, double spilled, double illpow, double rho_d0);

// Sums that a grid loop builds up.
struct LoopSums {
  ApertureField field;
  double spilled = 0;  // power of the spilled rays or grid points
  double L_min = 1000000, L_max = -1000000;
};

// What every aperture field starts from: the setup, the tracer's inputs and
// the central ray.
struct Start {
  Setup s;
  TraceSystem system;
  RayResult central;
};

// The refusals before tracing, the setup and the central ray traced on the
// working copy q of the table, or the refusal of the field.
std::variant<Start, core::Refusal> start(params::ParameterTable& q, format::NoteSink& notes);

// Checks the sums of the grid loop, writes the field's parameters into q and
// copies q into p when every output is finite; otherwise the refusal of the
// field, with p untouched.
std::variant<ApertureField, core::Refusal> finish(params::ParameterTable& p,
                                                  params::ParameterTable& q, const Start& start,
                                                  const LoopSums& sums);

// An aperture field on a working copy q of p: start, then the sums of
// loop(start) from the grid loop, then finish; p changes only when the field
// succeeds.
template <typename Loop>
std::variant<ApertureField, core::Refusal> run(params::ParameterTable& p, format::NoteSink& notes,
                                               Loop loop) {
  params::ParameterTable q = p;
  const std::variant<Start, core::Refusal> started = start(q, notes);
  if (const auto* refusal = std::get_if<core::Refusal>(&started)) return *refusal;
  const Start& st = std::get<Start>(started);
  return finish(p, q, st, loop(st));
}

}  // namespace rays::field
