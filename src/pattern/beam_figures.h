// The closing stage of the pattern evaluation: beam deviation and half-power
// widths, the first side lobe, the gain losses, the residua and their
// extremes, and the conversion of the table to units of lambda/D.
#pragma once

#include "format/note_sink.h"
#include "pattern/evaluation.h"
#include "pattern/evaluation_state.h"

namespace pattern {

// Writes parameters 120 to 123, 130, 140, 142 to 144 and 151 to 154, the
// PATU, PATV and PATRES columns of the grid rows, and outputs u_c, v_c, u_lo
// and u_hi of `out`. A figure that would divide by zero is set to 0, and one
// whose direction lies beyond real angles (the grid of parameters 33 and 34
// reaching past a direction sine of 1) too; one note names each kind.
void beam_figures(EvaluationContext& m, const PatternGrid& g, const EvaluationState& s,
                  EvaluationResult& out, format::NoteSink& notes);

}  // namespace pattern
