// Minimisation of one parameter of the table by walking another: the step
// doubles while the minimised value falls at a steady rate, turns back with
// half the step when it stops falling, and the minimum is placed at the
// vertex of a least-squares parabola through the last six points.
#pragma once

#include <functional>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "params/parameter_table.h"
#include "pattern/rtpattern.h"

namespace optimise {

// Evaluates the current contents of the parameter table it was made for:
// the evaluation (its notes included) or its refusal.
using TrialEvaluation = std::function<std::variant<pattern::Evaluation, core::Refusal>()>;

// One printed point of the walk: trial i at x with the value y, its
// difference to the last point, the slope and the step that led on from it.
struct WalkPoint {
  int i = 0;
  double x = 0, y = 0, difference = 0, slope = 0, step = 0;
};

// How a minimisation ended.
enum class WalkEnd {
  Vertex,       // the varied parameter holds the vertex of the fitted parabola
  NotFound,     // no minimum bracketed: the last trial point is kept
  Insensitive,  // the value does not depend on the varied parameter
  Refused,      // an evaluation was refused: the last good point is kept
};

struct Minimisation {
  std::vector<WalkPoint> points;
  WalkEnd end = WalkEnd::Vertex;
  // What the console shows, in order: the notes of every trial evaluation
  // and the records of the walk.
  std::vector<core::Note> notes;
};

// Minimises parameter `minimise` by varying parameter `vary` with the given
// step (0.1 when it is not positive). `evaluate` evaluates the current
// contents of p; the caller has evaluated p before the call, so parameter
// `minimise` holds the value at the starting point. The walk comes
// back as data, with the console's records of it among the trials' notes.
//
// On return the varied parameter holds the vertex of the fitted parabola
// (evaluated there once more), or the last trial point when no minimum was
// bracketed, or the probe point when the minimised value does not depend on it.
//
// A refused evaluation stops the minimisation at once: the varied parameter is
// put back to the last point whose evaluation succeeded (the starting value
// when the first probe is refused), so that it matches the computed rows,
// which the evaluator leaves as its last good evaluation wrote them, and the
// notes say why the walk stopped.
Minimisation OPTIMIZE(const TrialEvaluation& evaluate, params::ParameterTable& p,
                      params::ParamNo vary, params::ParamNo minimise, double step);

}  // namespace optimise
