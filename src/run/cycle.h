// The evaluation cycle: the dialogue until "g", then the report and the plot
// page for the current evaluation, and the dialogue again, until "q".
#pragma once

#include "format/console.h"
#include "output/cycle_values.h"
#include "pattern/evaluation.h"
#include "pattern/model.h"
#include "run/interpreter.h"
#include "run/operations.h"

namespace run {

class Cycle {
 public:
  Cycle(pattern::Model& m, format::Console& console, Operations ops);

  // Runs passes until "q" (Quit) or the end of the console input
  // (InputEnded; interpreter().input_end() says where). A report or plot
  // file that cannot be written is said in one console line, and the
  // dialogue goes on.
  Outcome run();

  const Interpreter& interpreter() const { return interpreter_; }
  const pattern::EvaluationResult& results() const { return results_; }

 private:
  void write_output(int plot_mode);

  pattern::Model& model_;
  format::Console& console_;
  Operations ops_;
  pattern::EvaluationResult results_;
  int plot_mode_ = 0;
  Interpreter interpreter_;
};

}  // namespace run
