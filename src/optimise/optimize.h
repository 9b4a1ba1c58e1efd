// Minimisation of one parameter of the table by walking another: the step
// doubles while the minimised value falls at a steady rate, turns back with
// half the step when it stops falling, and the minimum is placed at the
// vertex of a least-squares parabola through the last six points.
#pragma once

#include "format/format.h"
#include "params/parameter_table.h"
#include "pattern/evaluation.h"

namespace optimise {

// Minimises p[minimise_index] by varying p[vary_index] (table indices 5R + C)
// with the given step (0.1 when it is not positive). `evaluate` evaluates the
// current contents of p; the caller has evaluated p before the call, so
// p[minimise_index] holds the value at the starting point. The walk is
// printed on the console.
//
// On return the varied parameter holds the vertex of the fitted parabola
// (evaluated there once more), or the last trial point when no minimum was
// bracketed, or the probe point when the minimised value does not depend on it.
//
// A refused evaluation stops the minimisation at once: the varied parameter is
// put back to the last point whose evaluation succeeded (the starting value
// when the first probe is refused), so that it matches the computed rows,
// which the evaluator leaves as its last good evaluation wrote them, and the
// console shows why the walk stopped.
void OPTIMIZE(const pattern::Evaluator& evaluate, params::ParameterTable& p, int vary_index,
              int minimise_index, double step, format::RecordSink& console);

}  // namespace optimise
