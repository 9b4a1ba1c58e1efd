/*
 * Shows notes and refusals on the console as records, and runs the feed-array dialogue and the
 * evaluation for the console program.
 */
#include "run/console_evaluation.h"

#include <cmath>
#include <variant>

namespace run {

void show(const std::vector<core::Note>& notes, format::RecordSink& console) {
  for (const core::Note& note : notes) console.record(note.text);
}

void show(const core::Refusal& refusal, format::RecordSink& console) {
  show(refusal.notes, console);
  console.record(refusal.line);
}

void show_outcome(const std::variant<pattern::Evaluation, core::Refusal>& outcome,
                  format::RecordSink& console) {
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    show(*refusal, console);
  } else {
    show(std::get<pattern::Evaluation>(outcome).notes, console);
  }
}

rays::FeedDialogueEnd feed_dialogue_on_console(pattern::Model& m, format::Console& console) {
  params::ParameterTable& p = m.params;
  pattern::settle(p);
  // No dialogue when the grid would be refused or parameter 30 is whole: 7.0 returns Defined at
  // once, while 7.5 opens the dialogue.
  if (pattern::grid_refusal(p) || p.par(30) == std::trunc(p.par(30))) {
    return rays::FeedDialogueEnd::Defined;
  }
  // The reader lambda holds the console by reference, so the dialogue reads its answers from the
  // same console it writes to.
  return rays::define_feed_array(
      p, m.feeds, m.base, [&console] { return console.read_line(); }, console);
}

std::variant<pattern::Evaluation, core::Refusal> evaluate_on_console(pattern::Model& m) {
  return pattern::evaluate(m);
}

}  // namespace run
