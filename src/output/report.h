// The text report of one output pass: geometry, offsets and observing set-up,
// aperture and beam figures, pattern distortions, the feed array, the
// classical approximations, aperture samples along the two central sections
// and the two central sections of the pattern.
#pragma once

#include "format/format.h"
#include "output/cycle_values.h"
#include "params/parameter_table.h"
#include "pattern/evaluation.h"
#include "pattern/model.h"

namespace output {

// The values derived once per output pass from the parameter table and the
// evaluation results. Nu and Nv are limited to the pattern table's row count,
// so the point count always fits.
CycleValues cycle_values(const params::ParameterTable& p, const pattern::EvaluationResult& results,
                         int plot_mode);

// Abscissa of the aperture centre, x_c = D/2 + X.
double aperture_centre(const params::ParameterTable& p);

// Writes the report records on `report`, which the caller has opened and
// closes (the plot page adds its records after these). Everything else is
// only read. The sample walk stops reading stored rays at the capacity of the
// aperture arrays (rows beyond it print as grid points with zero amplitude and
// phase), and the pattern sections print only rows inside the pattern table.
void write_report(const pattern::Model& m, const CycleValues& values,
                  const pattern::EvaluationResult& results, format::RecordSink& report);

}  // namespace output
