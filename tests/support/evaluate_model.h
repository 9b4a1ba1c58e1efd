// Evaluates a model as the console program does, without the feed-array
// dialogue; the texts of the notes, or of the refusal, added to `lines`.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pattern/model.h"

namespace testsupport {

inline std::optional<pattern::EvaluationResult> evaluate_model(pattern::Model& m,
                                                               std::vector<std::string>& lines) {
  const auto outcome = pattern::evaluate(m);
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    for (const core::Note& n : refusal->notes) lines.push_back(n.text);
    lines.push_back(refusal->line);
    return std::nullopt;
  }
  const auto& e = std::get<pattern::Evaluation>(outcome);
  for (const core::Note& n : e.notes) lines.push_back(n.text);
  return e.result;
}

}  // namespace testsupport
