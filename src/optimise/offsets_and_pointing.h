// The dialogue's optimisations beside the minimiser: the feed offsets
// optimised for gain ("o") and the pointing and gain rates of one parameter
// ("p n"). Each returns its figures and what the console shows as data.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/notes.h"
#include "optimise/minimisation.h"
#include "params/parameter_table.h"

namespace optimise {

// Ray settings (parameters 30 to 34) used while an optimisation runs.
inline constexpr std::array<double, 5> kOptimisationRays = {45, -14, -14, 1.2, 1.2};

// Puts the optimisation ray settings into parameters 30 to 34 for its
// lifetime, then puts the settings it replaced back.
class OptimisationRays {
 public:
  explicit OptimisationRays(params::ParameterTable& p);
  ~OptimisationRays();
  OptimisationRays(const OptimisationRays&) = delete;
  OptimisationRays& operator=(const OptimisationRays&) = delete;

 private:
  params::ParameterTable& p_;
  std::array<double, 5> saved_{};
};

// The minimiser the offset optimisation walks with (OPTIMIZE, or a stand-in).
using Minimiser =
    std::function<Minimisation(const TrialEvaluation& evaluate, params::ParameterTable& p,
                               params::ParamNo vary, params::ParamNo minimise, double step)>;

struct OffsetOptimisation {
  std::vector<Minimisation> walks;
  // Parameters 140, 141, 142, 144 and 130 after the last walk.
  double aberration = 0, spillover = 0, aberration_and_spillover = 0, total = 0, squint = 0;
  // The walks' notes, then the record of the figures.
  std::vector<core::Note> notes;
};

// Minimises the beam offset (140) along the axial feed offset (22), then the
// total loss (144) along each feed tilt (23, 24) whose lateral offset (20,
// 21) exceeds 0.001; p has been evaluated with the optimisation rays. The
// varied parameters keep what the walks leave in them.
OffsetOptimisation optimise_offsets(const TrialEvaluation& evaluate, params::ParameterTable& p,
                                    double step, const Minimiser& minimise = OPTIMIZE);

// The step by which the pointing rates change a parameter: 0.01 in single
// precision, widened.
inline const double kPointingStep = static_cast<double>(0.01f);

struct PointingRates {
  enum class End { Done, FirstRefused, SecondRefused };
  End end = End::Done;
  // Changes per metre or degree of the parameter: beam offsets along u and v
  // in arc minutes (parameters 120, 121), gain loss in percent (142).
  double u_arcmin = 0, v_arcmin = 0, gain_percent = 0;
  // The two evaluations' notes, then the record of the rates when both were made.
  std::vector<core::Note> notes;
};

// Parameter `number` moved by the pointing step and evaluated, then put back
// and evaluated again. On a first refusal the parameter is put back at once;
// on a second the computed rows belong to the moved value.
PointingRates pointing_rates(const TrialEvaluation& evaluate, params::ParameterTable& p,
                             params::ParamNo number);

}  // namespace optimise
