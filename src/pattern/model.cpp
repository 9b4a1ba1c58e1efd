/*
 * Runs one evaluation on the model's own tables.
 */
#include "pattern/model.h"

namespace pattern {

std::variant<Evaluation, core::Refusal> evaluate(Model& m) {
  settle(m.params);
  std::variant<Evaluation, core::Refusal> outcome =
      RTPATTERN(m.params, m.feeds, m.workspace, m.tables);
  // On refusal, m.params keeps the settled table.
  if (const auto* e = std::get_if<Evaluation>(&outcome)) m.params = e->params;
  return outcome;
}

}  // namespace pattern
