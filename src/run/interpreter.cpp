/*
 * Interprets the console command prompt: each typed line is cut to its columns and dispatched on
 * its first item's letter, or read as a number form that shows, sets, mass-edits or minimises
 * parameters. changes_ counts edits since the last accepted evaluation, and g, S, o and the
 * minimisations evaluate first while it is nonzero. refused_ records whether the last trial was
 * refused; current_ is the number shown in the prompt, made negative to have display() also show
 * the computed block once. READPAR loops until output, quit or the end of input.
 */
#include "run/interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "format/printable.h"
#include "geometry/geometry.h"
#include "params/parameter_files.h"
#include "params/table_display.h"
#include "pattern/grid_request.h"
#include "pattern/model.h"
#include "run/console_evaluation.h"
#include "run/startup.h"
#include "run/typed_line.h"

namespace run {

namespace {

constexpr const char* kPrompt = "  Press ?,ENTER,g,$,c,m,o,a,p #i, or #i value (e.g.";
constexpr const char* kRemark =
    "Remark: X_min (No=01) is X-coordinate of the point on dish edge closest to the  Z-axis; "
    "to work with common, non-offset Cassegrain antenna set it to -D/2.";
constexpr const char* kSubshapeUsage =
    " For subr. shape use \"m Nd\", where Nd [5] is number of diameters (3 to 101).";
constexpr const char* kOwnRays =
    "  Parameters 30 to 34 cannot be varied: the minimisation sets its own rays.";

// Columns a to b (counted from 1) of an 80-column line.
std::string_view columns(const std::string& line, int a, int b) {
  // std::string_view::substr throws std::out_of_range when a - 1 is past the end and shortens the
  // count to what remains; columns(line, 2, 5) gives the characters at indices 1 to 4.
  return std::string_view(line).substr(static_cast<std::size_t>(a - 1),
                                       static_cast<std::size_t>(b - a + 1));
}

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// What a line that is neither a command nor a number form is told.
std::string not_a_command(const std::string& line) {
  std::string item;
  // read_list puts the first list item into item; when there is none, the message leaves out the
  // quoted part.
  format::read_list(line, item);
  std::string what = "a command letter or a parameter number was expected";
  if (!item.empty()) what += ", not \"" + item + "\"";
  return what;
}

// The line for a number that names no parameter.
std::string no_such_parameter(long long n) {
  return "  There is no parameter No " + std::to_string(n) +
         " (row 0 to 15, column 0 to 4); nothing changed.";
}

}  // namespace

Interpreter::Interpreter(params::ParameterTable& p, const params::BaseName& base,
                         format::Console& console, const Operations& ops)
    : p_(p), base_(base), console_(console), ops_(ops) {}

Outcome Interpreter::READPAR(int& plot_mode, pattern::EvaluationResult& results) {
  // results_ points at the caller's result only for the length of this call, since trial writes
  // through it.
  results_ = &results;
  plot_mode_ = plot_mode;
  Next next = Next::Display;
  // Edits left pending before output are evaluated on entry; success clears the count and sets
  // current_ to -40, which display() turns back into 40 after also showing the computed block,
  // while a refusal leaves 40 so only the settable table shows.
  if (changes_ != 0) {
    // The computed block is shown only for an evaluation that was made.
    const bool evaluated = evaluate();
    if (evaluated) changes_ = 0;
    current_ = evaluated ? -40 : 40;
  }
  // take can set input_end_ through trial, so the loop checks it before every prompt.
  while (!input_end_) {
    if (next == Next::Display) display();
    if (next == Next::Computed) params::show_computed(p_, console_);
    const std::optional<std::string> line = prompt_and_read();
    if (!line) {
      input_end_ = "the console input ended at the command prompt";
      break;
    }
    next = take(*line);
    if (next == Next::Output || next == Next::Quit) break;
  }
  results_ = nullptr;
  if (input_end_) return Outcome::InputEnded;
  if (next == Next::Quit) return Outcome::Quit;
  // The caller's plot mode is written back only on the Output path, with the mode that g chose.
  plot_mode = plot_mode_;
  return Outcome::Output;
}

// ---------------------------------------------------------------- steps

optimise::TrialEvaluation Interpreter::evaluator() const {
  if (ops_.evaluate) return ops_.evaluate;
  // Without an evaluation operation the callable says so on the console and returns an Evaluation
  // of the table with empty parts, which counts as accepted; it holds console_ and p_ by
  // reference.
  return [&console = console_, &p = p_]() -> std::variant<pattern::Evaluation, core::Refusal> {
    not_available(console, "evaluation");
    return pattern::Evaluation{p, {}, {}};
  };
}

optimise::Minimiser Interpreter::minimiser() const {
  if (ops_.optimize) return ops_.optimize;
  return [&console = console_](const optimise::TrialEvaluation&, params::ParameterTable&,
                               params::ParamNo, params::ParamNo, double) {
    not_available(console, "minimisation");
    return optimise::Minimisation{};
  };
}

std::variant<pattern::Evaluation, core::Refusal> Interpreter::trial() {
  // With a feed dialogue, it runs before every trial; an ended input is kept in input_end_ and
  // counts as a refusal.
  if (ops_.feed_dialogue && ops_.feed_dialogue() == rays::FeedDialogueEnd::InputEnded) {
    constexpr std::string_view kEnded = "end of console input";
    input_end_ = kEnded;
    refused_ = true;
    return core::Refusal{std::string(kEnded)};
  }
  std::variant<pattern::Evaluation, core::Refusal> outcome = evaluator()();
  refused_ = std::holds_alternative<core::Refusal>(outcome);
  // Only an accepted evaluation replaces the caller's results; a refusal leaves the previous ones
  // in place.
  if (const auto* e = std::get_if<pattern::Evaluation>(&outcome)) *results_ = e->result;
  return outcome;
}

bool Interpreter::evaluate() {
  const std::variant<pattern::Evaluation, core::Refusal> outcome = trial();
  // At the end of input nothing is shown and false is returned, which ends READPAR's loop.
  if (input_end_) return false;
  show_outcome(outcome, console_);
  return !refused_;
}

bool Interpreter::results_usable() {
  // GEOMETRY checks a copy, so the table itself never changes here; after that, an earlier refused
  // evaluation is tried again and the results are usable only if it is now accepted.
  params::ParameterTable copy = p_;
  if (const std::optional<core::Refusal> refusal = geometry::GEOMETRY(copy)) {
    show(*refusal, console_);
    return false;
  }
  return !refused_ || evaluate();
}

void Interpreter::display() {
  params::show_settable(p_, console_);
  if (current_ < 0) {
    current_ = -current_;
    params::show_computed(p_, console_);
  }
}

std::optional<std::string> Interpreter::prompt_and_read() {
  // The entry the number addresses, also with a last digit above 4.
  const double value = params::addresses_table(current_) ? p_[params::index_of(current_)] : 0.0;
  // A number that addresses no table entry is shown with the value 0.
  console_.write("(A,I3.2,F9.3,A)", kPrompt, current_, value, "): ");
  return console_.read_line();
}

Interpreter::Next Interpreter::take(const std::string& typed) {
  std::optional<std::string> line = typed_columns(typed);
  // A line too long for the input columns is rejected whole.
  if (!line) return reject(too_long(typed));
  // An all-blank line becomes the S command, so ENTER alone evaluates pending edits and shows the
  // computed block.
  if (blank(*line)) line->front() = 'S';
  return dispatch(*line);
}

Interpreter::Next Interpreter::reject(std::string_view what) {
  console_.write("(A)", "  Line ignored: " + format::printable(what) + ".");
  return Next::Prompt;
}

Interpreter::Next Interpreter::dispatch(const std::string& line) {
  std::string item;
  if (format::read_list(line, item).code == format::ReadStatus::Code::EndOfRecord) {
    return reject(not_a_command(line));
  }
  if (!item.empty()) command_ = item.front();  // a leading comma or slash keeps the last one
  // command_ lasts from line to line, so a line starting with a comma or slash repeats the
  // previous letter; any letter not listed here, digits and minus included, goes to number_form.
  switch (command_) {
    case 'q':
      return Next::Quit;
    case 'g':
      return output_files(line);
    case 'S':
      return evaluate_and_show();
    case 'a':
      if (!results_usable()) return Next::Prompt;
      if (ops_.formulae) {
        ops_.formulae(console_);
      } else {
        not_available(console_, "approximations");
      }
      return Next::Prompt;
    case '?':
    case 'h':
      return help();
    case 'c':
      return clear_offsets();
    case '$':
      return save(line);
    case 'm':
      return subreflector(line);
    case 'p':
      return pointing(line);
    case 'o':
      return optimise_offsets();
    default:
      return number_form(line);
  }
}

// ---------------------------------------------------------------- commands

Interpreter::Next Interpreter::output_files(const std::string& line) {
  int mode = plot_mode_;
  // Blank columns 2 to 10 select mode 0 rather than the previous mode: "g" gives 0 and "g11" gives
  // 11.
  const std::string_view digits = columns(line, 2, 10);
  if (blank(digits)) {
    mode = 0;
  } else if (!format::read_list(digits, mode)) {
    return reject("\"g\" takes an integer plot mode, as in g11");
  }
  if (changes_ != 0 && !evaluate()) return Next::Prompt;  // the evaluation said why
  // Any pending edits have been evaluated and accepted by this point, so the count is cleared
  // before output.
  changes_ = 0;
  plot_mode_ = mode;
  return Next::Output;
}

Interpreter::Next Interpreter::evaluate_and_show() {
  // With no pending edits nothing is evaluated, and a refusal left from before keeps the computed
  // block hidden.
  if (changes_ > 0) evaluate();
  return refused_ ? Next::Prompt : Next::Computed;
}

Interpreter::Next Interpreter::help() {
  HELPCOMM(console_);
  console_.list(kRemark);
  return Next::Prompt;
}

Interpreter::Next Interpreter::clear_offsets() {
  constexpr std::array<params::ParamNo, 10> kOffsets = {10, 11, 12, 13, 14, 20, 21, 22, 23, 24};
  // Clears parameters 10 to 14 and 20 to 24, counted as one change.
  for (params::ParamNo n : kOffsets) p_.par(n) = 0;
  ++changes_;
  return Next::Display;
}

Interpreter::Next Interpreter::save(const std::string& line) {
  const std::string_view code_columns = columns(line, 2, 5);
  // Blank columns 2 to 5 write the working file with no evaluation; a code instead selects data
  // files, which need usable results.
  if (blank(code_columns)) {
    params::write_working_file(params::working_file_path(base_), p_, console_);
    return Next::Prompt;
  }
  int code = 0;
  if (!format::read_list(code_columns, code)) {
    return reject("\"$\" takes an integer code ijk in columns 2 to 5, as in $ 110");
  }
  if (!results_usable()) return Next::Prompt;
  if (ops_.outputarr) {
    ops_.outputarr(code, results_->ray_count, pattern::grid_request(p_).points(), console_);
  } else {
    not_available(console_, "data files");
  }
  return Next::Prompt;
}

Interpreter::Next Interpreter::subreflector(const std::string& line) {
  int diameters = 5;
  // The usage is shown when columns 3 to 50 are blank or column 2 is not a blank, and then the
  // default of 5 diameters is used; only "m", a blank and a number read it with the (1X,I4)
  // layout.
  if (blank(columns(line, 3, 50)) || line[1] != ' ') {
    console_.list(kSubshapeUsage);
  } else if (!format::read_fields("(1X,I4)", line, diameters)) {
    return reject("\"m\" takes an integer number of diameters in columns 2 to 5, as in m 11");
  }
  if (!results_usable()) return Next::Prompt;
  if (ops_.subshape) {
    ops_.subshape(diameters, console_);
  } else {
    not_available(console_, "subreflector view");
  }
  return Next::Computed;
}

Interpreter::Next Interpreter::pointing(const std::string& line) {
  std::string letter;
  // n starts as the last edited number, so a line with only "p" keeps it.
  int n = last_edited_;
  const format::ReadStatus read = format::read_list(line, letter, n);
  if (!read) return reject("\"p\" takes a parameter number after a blank, as in p 20");
  const std::optional<params::ParamNo> number = params::ParamNo::checked(n);
  if (!number) {
    console_.write("(A)", no_such_parameter(n));
    return Next::Prompt;
  }
  last_edited_ = n;
  const optimise::PointingRates rates =
      optimise::pointing_rates([this] { return trial(); }, p_, *number);
  if (input_end_) return Next::Prompt;  // READPAR ends on it
  show(rates.notes, console_);
  switch (rates.end) {
    case optimise::PointingRates::End::FirstRefused:
      return Next::Prompt;
    case optimise::PointingRates::End::SecondRefused:
      changes_ = 1;  // the computed rows belong to the changed value
      return Next::Prompt;
    case optimise::PointingRates::End::Done:
      changes_ = 0;
      return Next::Prompt;
  }
  return Next::Prompt;
}

Interpreter::Next Interpreter::optimise_offsets() {
  const optimise::OptimisationRays rays(p_);
  if (changes_ > 0 && !evaluate()) return Next::Display;
  show(optimise::optimise_offsets(evaluator(), p_, step_, minimiser()).notes, console_);
  // The optimisation changed the offsets, so the next command that needs results evaluates again.
  ++changes_;
  return Next::Display;
}

// ---------------------------------------------------------------- number forms

Interpreter::Next Interpreter::number_form(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  int n = 0;
  // A leading comma or slash gets here only when the letter kept in command_ is none of the listed
  // ones; such a line is no number form.
  if (line[first] == ',' || line[first] == '/' || !format::read_list(line, n)) {
    return reject(not_a_command(line));
  }
  if (n < 0 || line[first] == '-') return minimisation(line, n);  // -0 varies parameter 00
  // Numbers above 154 hold a count and a first parameter, which multiple_edit takes apart.
  if (n > 154) return multiple_edit(line, n);
  const std::optional<params::ParamNo> number = params::ParamNo::checked(n);
  if (!number) {
    console_.write("(A)", no_such_parameter(n));
    return Next::Prompt;
  }
  return single(line, *number);
}

Interpreter::Next Interpreter::single(const std::string& line, params::ParamNo number) {
  const int n = number.number();
  int separator = 0;
  // The separator is the first blank or comma in columns 2 to 78; in "20 1.5" it is column 3, so
  // columns 4 to 80 hold the value.
  for (int c = 2; c <= 78 && separator == 0; ++c) {
    const char ch = line[static_cast<std::size_t>(c - 1)];
    if (ch == ' ' || ch == ',') separator = c;
  }
  if (separator == 0) {
    console_.list("   No spaces?!: \"", format::printable(line), "\"");
    separator = 79;
  }
  // Nothing after the separator shows the parameter, its value and its description instead of
  // setting it.
  if (blank(columns(line, separator + 1, 80))) {
    console_.write("(A,I4.2,A,1P,G13.6,A)", " Parameter No", n, ":", p_.par(number),
                   params::description(number));
    return Next::Prompt;
  }
  int read_number = n;
  double value = p_.par(number);  // a null value leaves the parameter as it is
  const format::ReadStatus read = format::read_list(line, read_number, value);
  if (!read) return reject("a number was expected after the parameter number " + std::to_string(n));
  // A computed parameter is refused only after the line has read without error.
  if (!number.settable()) {
    console_.write("(A)", "  Parameter No " + std::to_string(n) + " is computed; nothing changed.");
    return Next::Prompt;
  }
  current_ = n;
  last_edited_ = n;
  p_.par(number) = value;
  ++changes_;
  return Next::Display;
}

Interpreter::Next Interpreter::multiple_edit(const std::string& line, int n) {
  const int first = n % 100;
  // n is count * 100 + first: 310 asks for three values from parameter 10, and the count is capped
  // by the room left before table index 30.
  const int room = std::max(0, 30 - params::index_of(first));
  const int count = std::min(n / 100, room);
  if (count == 0) {
    console_.write("(A)", "  No settable parameter from No " + std::to_string(first) +
                              " on; nothing changed.");
    return Next::Prompt;
  }
  // The values start as the current entries, so null list items leave those parameters unchanged;
  // `number` takes the leading number itself.
  std::vector<double> values(static_cast<std::size_t>(count));
  int number = n;
  std::vector<format::Target> targets{&number};
  for (int j = 0; j < count; ++j) {
    values[static_cast<std::size_t>(j)] = p_[params::index_of(first + j)];
    targets.emplace_back(&values[static_cast<std::size_t>(j)]);
  }
  const format::ReadStatus read = format::read_list_into(line, targets);
  if (read.code == format::ReadStatus::Code::EndOfRecord) {
    return reject(std::to_string(count) + " values were expected after " + std::to_string(n));
  }
  if (!read) return reject(read.message);
  // Entries are written only after the whole line has read well, so a bad line changes nothing.
  for (int j = 0; j < count; ++j) {
    p_[params::index_of(first + j)] = values[static_cast<std::size_t>(j)];
  }
  current_ = first;
  last_edited_ = first;
  ++changes_;
  return Next::Display;
}

Interpreter::Next Interpreter::minimisation(const std::string& line, int n) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t last = line.find_last_not_of(' ');
  // Separators are counted between the first and last nonblank characters: "-20" has none and is
  // refused, "-20,52" varies 20 to minimise 52, and "-20,52,0.01" also sets the step.
  const auto separators =
      std::count_if(line.begin() + static_cast<long>(first), line.begin() + static_cast<long>(last),
                    [](char c) { return c == ' ' || c == ','; });
  int number = n;
  int target = 0;
  double step = step_;
  if (separators == 0) {
    console_.write("(A,I4,A)", "  The number", n, " is incorrect!  Try again.");
    return Next::Prompt;
  }
  const format::ReadStatus read = separators >= 2 ? format::read_list(line, number, target, step)
                                                  : format::read_list(line, number, target);
  if (read.code == format::ReadStatus::Code::EndOfRecord) {
    return reject(separators >= 2 ? "the form -NN,MMM,step was expected (two separators)"
                                  : "the form -NN,MMM was expected");
  }
  if (!read) return reject(read.message);
  // n is negative or -0, so vary is the varied parameter's number; numbers from 43 up are refused.
  const long long vary = -static_cast<long long>(n);
  const std::optional<params::ParamNo> varied = params::ParamNo::checked(vary);
  if (!varied || vary >= 43) {
    console_.write("(A,I4,A)", "  The number", static_cast<int>(vary),
                   " is incorrect!  Try again.");
    return Next::Prompt;
  }
  const std::optional<params::ParamNo> minimised = params::ParamNo::checked(target);
  // The minimised parameter must be a computed one.
  if (!minimised || minimised->settable()) {
    console_.write("(A,I3,A)", "  The Nm(2)", target, " is incorrect!  Try again.");
    return Next::Prompt;
  }
  if (varied->row() == 3) {
    console_.write("(A)", kOwnRays);
    return Next::Prompt;
  }
  // The step is kept for later minimisations and for o even when the evaluation below refuses.
  step_ = step;
  const optimise::OptimisationRays rays(p_);
  if (changes_ > 0 && !evaluate()) return Next::Display;
  show(minimiser()(evaluator(), p_, *varied, *minimised, step_).notes, console_);
  current_ = last_edited_;
  ++changes_;
  return Next::Display;
}

}  // namespace run
