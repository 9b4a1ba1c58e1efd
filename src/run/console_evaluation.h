// The evaluation as the console program runs it, and how the console shows
// what an evaluation tells.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "format/console.h"
#include "format/format.h"
#include "pattern/evaluation.h"
#include "pattern/model.h"
#include "rays/feed_array.h"

namespace run {

// Shows notes on the console, in order, as records.
void show(const std::vector<core::Note>& notes, format::RecordSink& console);
// Shows the notes of a refused attempt, then the line of the refusal.
void show(const core::Refusal& refusal, format::RecordSink& console);
// Shows the notes of an evaluation, or its refusal.
void show_outcome(const std::variant<pattern::Evaluation, core::Refusal>& outcome,
                  format::RecordSink& console);

// The feed-array dialogue due before an evaluation: with the inputs settled
// and the pattern grid accepted, for a fractional parameter 30, the dialogue
// on the console (parameter 30 rewritten for the array size it settled).
// Nothing is asked when the evaluation will refuse the grid.
rays::FeedDialogueEnd feed_dialogue_on_console(pattern::Model& m, format::Console& console);

// Evaluates the model's parameters (RTPATTERN); on success the parameter
// table holds the evaluated table. The notes or the refusal are returned for
// the dialogue to show.
std::variant<pattern::Evaluation, core::Refusal> evaluate_on_console(pattern::Model& m);

}  // namespace run
