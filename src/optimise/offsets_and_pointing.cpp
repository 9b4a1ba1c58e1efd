/*
 * Runs the feed-offset optimisation and the pointing-rate measurement by driving evaluations
 * through the parameter table. optimise_offsets hands up to three walks, in a fixed order, to the
 * minimiser and then reads the loss figures the last evaluation left. pointing_rates evaluates a
 * moved parameter and then the restored one, and differences their beam offsets and gain.
 * OptimisationRays swaps in the optimisation ray settings for its lifetime. Every evaluation's
 * notes, refusals included, are gathered in order into the result, followed by one formatted
 * record of the figures.
 */
#include "optimise/offsets_and_pointing.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <variant>

#include "format/note_sink.h"

namespace optimise {

namespace {

constexpr const char* kMinimized = "  Minimized Aber,Sp,A&S,Tot[%], and Sq[deg]: ";
constexpr const char* kPointing = "  Pointing errors per m or deg in u (elev) & v; dEff:";
// A lateral offset whose magnitude is at or below this skips the matching tilt walk.
constexpr double kNegligibleOffset = 0.001;
constexpr double kArcminutesPerDegree = 60;
// The ray settings that the optimisations replace.
constexpr std::array<params::ParamNo, 5> kRaySettings = {30, 31, 32, 33, 34};

void append(std::vector<core::Note>& to, const std::vector<core::Note>& notes) {
  to.insert(to.end(), notes.begin(), notes.end());
}

// The notes of an evaluation or of its refusal, with the refusal's line.
std::vector<core::Note> notes_of(const std::variant<pattern::Evaluation, core::Refusal>& outcome) {
  if (const auto* e = std::get_if<pattern::Evaluation>(&outcome)) return e->notes;
  const auto& refusal = std::get<core::Refusal>(outcome);
  std::vector<core::Note> notes = refusal.notes;
  notes.push_back({refusal.line, {}, {}});
  return notes;
}

}  // namespace

OptimisationRays::OptimisationRays(params::ParameterTable& p) : p_(p) {
  // Each setting is saved before it is overwritten, so the destructor puts back exactly what was
  // there. Position c pairs kRaySettings[c] with kOptimisationRays[c].
  for (std::size_t c = 0; c < saved_.size(); ++c) {
    saved_[c] = p_.par(kRaySettings[c]);
    p_.par(kRaySettings[c]) = kOptimisationRays[c];
  }
}

OptimisationRays::~OptimisationRays() {
  for (std::size_t c = 0; c < saved_.size(); ++c) p_.par(kRaySettings[c]) = saved_[c];
}

OffsetOptimisation optimise_offsets(const TrialEvaluation& evaluate, params::ParameterTable& p,
                                    double step, const Minimiser& minimise) {
  OffsetOptimisation out;
  // Each walk's notes are appended straight after it, so the notes follow the order of the walks.
  const auto walk = [&](params::ParamNo vary, params::ParamNo minimised) {
    out.walks.push_back(minimise(evaluate, p, vary, minimised, step));
    append(out.notes, out.walks.back().notes);
  };
  walk(22, 140);
  // The lateral offsets are read after the axial walk, and the test is made again before each tilt
  // walk.
  if (std::fabs(p.par(20)) > kNegligibleOffset) walk(23, 144);
  if (std::fabs(p.par(21)) > kNegligibleOffset) walk(24, 144);
  // The figures are read whatever way the last walk ended, so after a refusal they are those of
  // the last good evaluation.
  out.aberration = p.par(140);
  out.spillover = p.par(141);
  out.aberration_and_spillover = p.par(142);
  out.total = p.par(144);
  out.squint = p.par(130);
  format::NoteSink figures;
  figures.write("(2(A,F6.3,3F7.3,F6.3))", kMinimized, out.aberration, out.spillover,
                out.aberration_and_spillover, out.total, out.squint);
  append(out.notes, figures.notes());
  return out;
}

PointingRates pointing_rates(const TrialEvaluation& evaluate, params::ParameterTable& p,
                             params::ParamNo number) {
  PointingRates out;
  const double original = p.par(number);
  p.par(number) = original + kPointingStep;
  const auto moved = evaluate();
  append(out.notes, notes_of(moved));
  if (std::holds_alternative<core::Refusal>(moved)) {
    p.par(number) = original;
    out.end = PointingRates::End::FirstRefused;
    return out;
  }
  // These are copied before the second evaluation, because it overwrites parameters 120, 121 and
  // 142.
  const double kept[3] = {p.par(120), p.par(121), p.par(142)};
  p.par(number) = original;
  const auto back = evaluate();
  append(out.notes, notes_of(back));
  if (std::holds_alternative<core::Refusal>(back)) {
    out.end = PointingRates::End::SecondRefused;
    return out;
  }
  // The rate is the moved value minus the restored one, over the step. For example, u values of
  // 0.0105 and 0.0100 with a step of about 0.01 give 0.05 degrees per unit, which is 3 arc
  // minutes.
  const double u_rate = (kept[0] - p.par(120)) / kPointingStep;  // degrees per unit
  const double v_rate = (kept[1] - p.par(121)) / kPointingStep;
  out.u_arcmin = kArcminutesPerDegree * u_rate;
  out.v_arcmin = kArcminutesPerDegree * v_rate;
  out.gain_percent = (kept[2] - p.par(142)) / kPointingStep;
  format::NoteSink rates;
  rates.write("(A,F7.1,''' &',F7.1,A,F6.2,A)", kPointing, out.u_arcmin, out.v_arcmin, "';",
              out.gain_percent, "%");
  append(out.notes, rates.notes());
  return out;
}

}  // namespace optimise
