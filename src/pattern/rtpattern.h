// The pattern evaluation, a function of data: the parameter table, the feed
// table and a workspace in; the evaluated parameter table, the filled tables,
// the nine results and the notes out, or a refusal. Nothing here reads or
// writes a console; a front end decides how to tell what happened.
//
//   pattern::Workspace ws;            // ready as constructed, reused for every evaluation
//   pattern::Tables tables;           // the aperture samples and the pattern table
//   params::ParameterTable p;
//   params::load_defaults(p);
//   p.par(22) = 0.05;
//   auto outcome = pattern::RTPATTERN(p, rays::FeedTable{}, ws, tables);
//   if (auto* e = std::get_if<pattern::Evaluation>(&outcome)) {
//     p = e->params;                  // computed rows 60 to 154 and row 5 filled
//     double beam_deviation = p.par(130);
//   } else {
//     std::string why = std::get<core::Refusal>(outcome).line;
//   }
//
// A fractional parameter 30 asks for the feed array of `feeds` (its rows and
// columns in the decimals, rays::array_size); the console program runs the
// feed-array dialogue before it evaluates, never during an evaluation.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "params/parameter_table.h"
#include "pattern/evaluation.h"
#include "pattern/tables.h"
#include "rays/aperture.h"

namespace pattern {

// A completed evaluation.
struct Evaluation {
  params::ParameterTable params;  // the table evaluated, its computed rows filled
  EvaluationResult result;        // the nine values the evaluation cycle holds
  std::vector<core::Note> notes;  // what the console shows, in order, each with its place
};

// The input rules every evaluation applies first, also to a table it then
// refuses: a secondary-focus height (parameter 04) of 1000 or more becomes the
// computed default, and odd whole parts of parameters 31 and 32 move one
// further from zero.
void settle(params::ParameterTable& p);

// The refusal of a pattern grid (parameters 31 and 32) whose rows and fine
// v-scan do not fit the pattern table; checked first, before the aperture
// field (and before the console program's feed-array dialogue).
std::optional<core::Refusal> grid_refusal(const params::ParameterTable& p);

// Evaluates `p` (settled first) with `feeds`: the aperture field (AMPLITUDE,
// or AMPLITUDES for a fractional parameter 30), the central ray, the far-field
// power over the pattern grid in two passes (the second centred on the
// located peak), then the beam figures, losses and residua, into `tables`.
//
// A refusal leaves the parameter table to the caller as it was, the pattern
// table as the last evaluation left it, and the aperture samples possibly
// overwritten (a grid whose every ray is blocked is found only after the
// loop). The notes made before the refusal travel with it.
std::variant<Evaluation, core::Refusal> RTPATTERN(const params::ParameterTable& p,
                                                  const rays::FeedTable& feeds, Workspace& ws,
                                                  Tables& tables);

}  // namespace pattern
