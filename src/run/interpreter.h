// The command interpreter: the dialogue that shows the parameter table, reads
// one line at a time, edits, evaluates, optimises and saves, until the user
// asks for output files ("g") or quits ("q").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "format/console.h"
#include "params/base_name.h"
#include "params/parameter_table.h"
#include "pattern/evaluation.h"
#include "run/operations.h"

namespace run {

// How a call of READPAR ended: "g", "q", or the end of the console input
// where the dialogue needed a line (the program then ends with an error).
enum class Outcome { Output, Quit, InputEnded };

class Interpreter {
 public:
  Interpreter(params::ParameterTable& p, const params::BaseName& base, format::Console& console,
              const Operations& ops);

  // Runs the dialogue. Returns Output after "g" with the parameters evaluated
  // and plot_mode set, Quit after "q", or InputEnded when the console input
  // ended (input_end() then says where). Evaluations land in `results`.
  Outcome READPAR(int& plot_mode, pattern::EvaluationResult& results);

  // Where the console input ended, once READPAR has returned InputEnded.
  std::optional<std::string_view> input_end() const { return input_end_; }

  int change_counter() const { return changes_; }
  int current_number() const { return current_; }
  int last_edited_number() const { return last_edited_; }
  double minimisation_step() const { return step_; }

 private:
  // What follows a command: the display step, the computed block, the prompt,
  // or leaving the dialogue.
  enum class Next { Display, Computed, Prompt, Output, Quit };

  optimise::TrialEvaluation evaluator() const;
  optimise::Minimiser minimiser() const;
  // One evaluation: the cycle's results and the refusal flag follow it; the
  // caller shows what it tells. When the console input ends in the feed-array
  // dialogue before it, it is refused with where the input ended (input_end()
  // then says so too) and the dialogue ends without showing it.
  std::variant<pattern::Evaluation, core::Refusal> trial();
  // One evaluation shown on the console; false when it was refused.
  bool evaluate();
  // Before a command that shows or writes results without evaluating ("a",
  // "m", "$ ijk"): false, after the refusal line, when the design cannot be
  // realised, or when its last evaluation was refused and is refused again.
  bool results_usable();
  void display();
  std::optional<std::string> prompt_and_read();
  Next take(const std::string& typed);
  Next dispatch(const std::string& line);
  Next reject(std::string_view what);

  Next output_files(const std::string& line);
  Next evaluate_and_show();
  Next help();
  Next clear_offsets();
  Next save(const std::string& line);
  Next subreflector(const std::string& line);
  Next pointing(const std::string& line);
  Next optimise_offsets();
  Next number_form(const std::string& line);
  Next single(const std::string& line, params::ParamNo number);
  Next multiple_edit(const std::string& line, int n);
  Next minimisation(const std::string& line, int n);

  params::ParameterTable& p_;
  const params::BaseName& base_;
  format::Console& console_;
  const Operations& ops_;

  int changes_ = 1;       // unevaluated changes; evaluation is due while not 0
  int current_ = 0;       // shown in the prompt; negative: show the computed block once
  int last_edited_ = 0;   // the number last read by "p" or by an edit
  double step_ = 0;       // the minimisation step, also used by "o"
  char command_ = ' ';    // first character of the current line
  bool refused_ = false;  // the last evaluation was refused: the computed rows are older
  std::optional<std::string_view> input_end_;     // where the console input ended
  int plot_mode_ = 0;                             // read by "g"
  pattern::EvaluationResult* results_ = nullptr;  // the cycle's results, during READPAR
};

}  // namespace run
