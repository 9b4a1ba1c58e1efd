// Defaults, texts and the two console displays of the parameter table.
#pragma once

#include <string_view>

#include "format/format.h"
#include "params/parameter_table.h"

namespace params {

// Sets parameters 00 to 44 (except 42) to their defaults; leaves the rest.
void load_defaults(ParameterTable& p);

// The 40-character header of row 0..15.
std::string_view row_header(int row);
// The 49-character description of parameter n (one blank, the text, blanks).
std::string_view description(ParamNo number);

// The settable block (rows 0 to 4) and the computed block (row 5 and rows 6 to 15).
void show_settable(const ParameterTable& p, format::RecordSink& console);
void show_computed(const ParameterTable& p, format::RecordSink& console);

}  // namespace params
