/*
 * Session wraps a pattern::Model behind a library interface. Construction loads the defaults, and
 * load reads a setup or working file. set_parameter and set_feeds clear evaluated_, so stored
 * results count as stale until trial or evaluate runs pattern::evaluate again and refreshes
 * result_. Operations that need results evaluate first when they are stale. Console dialogues are
 * driven through CapturedConsole with canned answers, and their printed lines become notes or
 * exception messages. Failures surface as FileError, DesignError, std::out_of_range or
 * std::invalid_argument.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/numeric.h"
#include "format/console.h"
#include "format/output_file.h"
#include "geometry/geometry.h"
#include "kavrel.h"
#include "output/data_files.h"
#include "output/report.h"
#include "params/output_paths.h"
#include "params/parameter_files.h"
#include "params/table_display.h"
#include "pattern/grid_request.h"
#include "pattern/grid_transform.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "plots/plot_page.h"
#include "rays/feed_array.h"

namespace kavrel {

namespace {

// A console with no input whose output is kept, for the lines an operation
// prints.
class CapturedConsole {
 public:
  // in_ and out_ are declared before console_, so they are constructed first. Moving console_
  // above them would hand it unconstructed streams.
  CapturedConsole() : console_(in_, out_) {}
  format::Console& console() { return console_; }

  // The lines shown so far, without the empty ones.
  std::vector<std::string> lines() {
    console_.finish();
    std::vector<std::string> out;
    std::string line;
    for (const char c : out_.str()) {
      // A newline, carriage return or form feed each ends a line, and empty or all-blank lines are
      // dropped. For example, "a\n  \nb" gives {"a", "b"}.
      if (c == '\n' || c == '\r' || c == '\f') {
        if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    // A final line with no terminator is kept too.
    if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
    return out;
  }
  std::string text() {
    console_.finish();
    return out_.str();
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  format::Console console_;
};

// The lines of `answers`, one per read, then the end of the input.
format::LineSource answer_lines(std::vector<std::string>& answers) {
  // answers is captured by reference, so the vector must outlive every call of the returned
  // source. next counts the reads and advances only while answers remain.
  return [&answers, next = std::size_t{0}]() mutable -> std::optional<std::string> {
    if (next >= answers.size()) return std::nullopt;
    return answers[next++];
  };
}

// A console record as the console shows it: without its control column.
std::string visible(const std::string& record) {
  // Drops the first character, the control column. An empty record is returned unchanged.
  return record.empty() ? record : record.substr(1);
}

// The minimisation walks a settable parameter up to 42 and minimises a computed one.
constexpr int kLastVaried = 42;
constexpr int kFirstComputed = 60;

// The console lines of the feed-array dialogue's question.
constexpr std::size_t kFeedQuestionLines = 2;

// The files `base`.txt, `base`.ps, `base`.res ... of a base path that is
// not empty.
params::OutputPaths paths_for(const std::string& base) {
  if (base.empty()) throw std::invalid_argument("an output base path is not empty");
  return params::output_paths(base);
}

// A base name buffer whose directory part is that of `path`: the feed-array
// dialogue looks for the file it is told in that directory.
params::BaseName in_folder_of(const std::string& path) {
  // prefix_length counts the characters up to and including the last '/'. For example,
  // "in/feeds.txt" gives 3 and "feeds.txt" gives 0. Backslashes are not treated as separators
  // here.
  params::BaseName b;
  const std::size_t slash = path.find_last_of('/');
  b.prefix_length = slash == std::string::npos ? 0 : static_cast<int>(slash + 1);
  b.write_from(1, path);
  return b;
}

// The parameter of a number given by the caller.
params::ParamNo check_number(int number) {
  const std::optional<params::ParamNo> n = params::ParamNo::checked(number);
  if (!n) {
    throw std::out_of_range("there is no parameter No " + std::to_string(number) +
                            " (numbers 0 to 154 ending in 0 to 4)");
  }
  return *n;
}

// The label of a setup file: its name up to the first dot.
std::string label_of(const std::string& path) {
  // The label stops at the first dot of the file name. For example, "dir/Kelo.v2.par" gives
  // "Kelo", and a name with no dot is kept whole.
  const std::string file = std::filesystem::path(path).filename().string();
  return file.substr(0, file.find('.'));
}

bool names_working_file(const std::string& path) {
  return params::names_working_file(std::filesystem::path(path).filename().string());
}

template <typename T>
std::vector<T> head(const std::vector<T>& v, int n) {
  // n must lie within 0 to v.size(); a count of 0 gives an empty vector.
  return std::vector<T>(v.begin(), v.begin() + n);
}

}  // namespace

Session::Session() : Session(std::string()) {}

// Parameter 42 is recomputed from the defaults. Its success flag is ignored here.
Session::Session(std::string name)
    : model_(std::make_unique<pattern::Model>()), name_(std::move(name)) {
  params::load_defaults(model_->params);
  geometry::recompute_aperture_height(model_->params);
}

Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

// A working-file name is routed to load_working. Any other file is read as a setup file, and a
// core::FatalError is rethrown as FileError.
Session Session::load(const std::string& path) {
  if (names_working_file(path)) return load_working(path);
  Session s(label_of(path));
  CapturedConsole console;
  try {
    params::read_setup_file(path, s.model_->params, console.console());
  } catch (const core::FatalError& e) {
    throw FileError(e.what());
  }
  // Parameter 42 is recomputed after reading, because it derives from parameters 00 to 02 that the
  // file may have changed.
  geometry::recompute_aperture_height(s.model_->params);
  // The lines the reader printed are kept as this session's load notes.
  s.load_notes_ = console.lines();
  return s;
}

Session Session::load_working(const std::string& path) {
  Session s(label_of(path));
  try {
    params::read_working_file(path, s.model_->params);
  } catch (const core::FatalError& e) {
    throw FileError(e.what());
  }
  geometry::recompute_aperture_height(s.model_->params);
  return s;
}

void Session::save(const std::string& path) const {
  CapturedConsole console;
  // The saved file is the text of the settable and computed parameter displays, as the console
  // would have shown them.
  params::show_settable(model_->params, console.console());
  params::show_computed(model_->params, console.console());
  format::OutputFile file(path);
  file.write(console.text().substr(1));  // the display without its first line end
  file.write("\n");
  // The file counts as written only once commit succeeds. A failed commit throws FileError with
  // the status's failure line.
  if (const format::FileStatus status = file.commit(); !status) {
    throw FileError(status.failure_line());
  }
}

void Session::save_working(const std::string& path) const {
  CapturedConsole console;
  const format::FileStatus status =
      params::write_working_file(path, model_->params, console.console());
  if (!status) throw FileError(status.failure_line());
}

double Session::parameter(int number) const { return model_->params.par(check_number(number)); }

void Session::set_parameter(int number, double value) {
  const params::ParamNo n = check_number(number);
  // Numbers from 60 up name computed parameters, which are rejected even though check_number
  // accepts them.
  if (!n.settable()) {
    throw std::out_of_range("parameter No " + std::to_string(number) +
                            " is computed; only 00 to 54 can be set");
  }
  model_->params.par(n) = value;
  // Marks stored results as stale, so the next operation needing them evaluates again.
  evaluated_ = false;
}

const params::ParameterTable& Session::parameters() const { return model_->params; }

const rays::FeedTable& Session::feeds() const { return model_->feeds; }

void Session::set_feeds(const rays::FeedTable& feeds) {
  model_->feeds = feeds;
  evaluated_ = false;
}

std::variant<pattern::Evaluation, core::Refusal> Session::trial() {
  params::ParameterTable& p = model_->params;
  // The example array is set up only when parameter 30 has a fractional part and no feed array has
  // been defined. An integer value of parameter 30 skips the dialogue.
  if (p.par(30) != std::trunc(p.par(30)) && model_->feeds.definitions == 0) {
    // ENTER at the feed-array dialogue's first question: the example array.
    CapturedConsole console;
    std::vector<std::string> answers = {""};
    // ENTER always settles the example, so the answers never run out.
    static_cast<void>(rays::define_feed_array(p, model_->feeds, model_->base, answer_lines(answers),
                                              console.console()));
  }
  std::variant<pattern::Evaluation, core::Refusal> outcome = pattern::evaluate(*model_);
  // After a refusal, evaluated_ is false while result_ keeps its last good value. pattern() and
  // aperture() then return empty samples.
  evaluated_ = std::holds_alternative<pattern::Evaluation>(outcome);
  if (evaluated_) result_ = std::get<pattern::Evaluation>(outcome).result;
  return outcome;
}

Evaluation Session::evaluate() {
  std::variant<pattern::Evaluation, core::Refusal> outcome = trial();
  // A refusal becomes a DesignError whose message has the control column removed.
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    throw DesignError(visible(refusal->line));
  }
  pattern::Evaluation& e = std::get<pattern::Evaluation>(outcome);
  return {e.result, std::move(e.notes)};
}

optimise::Minimisation Session::minimise(int vary, int target, double step) {
  const params::ParamNo varied = check_number(vary);
  const params::ParamNo minimised = check_number(target);
  // Numbers are validated first, with std::out_of_range. Only then is the range checked: the
  // varied parameter must be at most 42 and the target at least 60, or std::invalid_argument is
  // thrown.
  if (vary > kLastVaried) {
    throw std::invalid_argument("the minimisation walks parameters 00 to 42, not " +
                                std::to_string(vary));
  }
  if (target < kFirstComputed) {
    throw std::invalid_argument("the minimisation minimises parameters 60 to 154, not " +
                                std::to_string(target));
  }
  // rays lives until the function returns, so the starting evaluate() and every trial of the walk
  // run while it exists.
  const optimise::OptimisationRays rays(model_->params);
  evaluate();  // the walk starts from the optimisation rays' value
  optimise::Minimisation walk =
      optimise::OPTIMIZE([this] { return trial(); }, model_->params, varied, minimised, step);
  evaluated_ = false;  // the rows were computed with the optimisation rays
  return walk;
}

optimise::OffsetOptimisation Session::optimise_offsets(double step) {
  const optimise::OptimisationRays rays(model_->params);
  evaluate();  // the walk starts from the optimisation rays' value
  optimise::OffsetOptimisation o =
      optimise::optimise_offsets([this] { return trial(); }, model_->params, step);
  evaluated_ = false;  // the rows were computed with the optimisation rays
  return o;
}

optimise::PointingRates Session::pointing_rates(int number) {
  optimise::PointingRates rates =
      optimise::pointing_rates([this] { return trial(); }, model_->params, check_number(number));
  // Any end other than Done clears evaluated_ and throws DesignError. Its message is the last
  // note's text without its control column, or a fixed line when there are no notes.
  if (rates.end != optimise::PointingRates::End::Done) {
    evaluated_ = false;
    throw DesignError(rates.notes.empty() ? std::string(" The evaluation was refused")
                                          : visible(rates.notes.back().text));
  }
  return rates;
}

PatternGrid Session::pattern() const {
  const output::CycleValues values = output::cycle_values(model_->params, result_, 0);
  PatternGrid g;
  g.nu = values.nu;
  g.nv = values.nv;
  // When stale, every sample vector is empty, but nu and nv are still filled from the parameters.
  const int count = evaluated_ ? values.pattern_points : 0;
  const pattern::PatternTable& t = model_->tables.pattern;
  g.u = head(t.u, count);
  g.v = head(t.v, count);
  g.power = head(t.pow, count);
  g.phaseless = head(t.noph, count);
  g.reference = head(t.ref, count);
  g.residue = head(t.res, count);
  return g;
}

ApertureSamples Session::aperture() const {
  const int count = evaluated_ ? result_.ray_count : 0;
  const rays::ApertureSamples& a = model_->tables.aperture;
  return {head(a.x, count), head(a.y, count), head(a.amp, count), head(a.phase, count)};
}

BeamMap Session::beam_map(int size, double extent) {
  if (size < 1 || size > kLargestMapSize) {
    throw std::invalid_argument("a beam map has 1 to " + std::to_string(kLargestMapSize) +
                                " points a side, not " + std::to_string(size));
  }
  // The negated comparison also rejects NaN, which would fail extent > 0.
  if (!(extent > 0) || !std::isfinite(extent)) {
    throw std::invalid_argument("a beam map's extent must be a positive number of lambda/D");
  }
  if (!evaluated_) evaluate();
  pattern::Model& m = *model_;
  const params::ParameterTable& p = m.params;
  BeamMap map;
  map.size = size;
  map.extent = extent;
  // Spacing in lambda/D between neighbouring points. For example, size 5 with extent 2 gives 2 * 2
  // / 4 = 1.0, and size 1 gives 0.
  map.step = size > 1 ? 2 * extent / (size - 1) : 0;
  map.u_centre = result_.u_c;
  map.v_centre = result_.v_c;
  map.wavelength = p.par(40);
  map.diameter = p.par(0);

  // Spatial frequencies in rad/m as the pattern grid spaces them: the whole
  // span 2 pi extent / (D/2) over size - 1 steps.
  const double to_radians = 2 * core::kPi / map.diameter;  // per lambda/D
  // std::max keeps size 1 from dividing by zero. The single axis point then sits at 0.
  const double step = 2 * core::kPi * extent / (map.diameter / 2) / std::max(size - 1, 1);
  std::vector<double> axis(static_cast<std::size_t>(size));
  // The axis is centred on zero. For example, size 5 gives multiples -2 to 2 of step, and size 4
  // gives -1.5 to 1.5.
  for (int i = 0; i < size; ++i) axis[static_cast<std::size_t>(i)] = step * (i - (size - 1) / 2.0);
  map.power.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const rays::ApertureSamples& a = m.tables.aperture;
  // The beam centre is converted from lambda/D to rad/m with to_radians, matching the units of the
  // axes.
  pattern::grid_power({axis, axis, result_.u_c * to_radians, result_.v_c * to_radians,
                       pattern::grid_request(p).actual},
                      {a.x, a.y, a.amp, a.phase, result_.ray_count, true}, m.workspace.sines,
                      m.workspace.transforms, map.power);
  return map;
}

geometry::Approximations Session::approximations() {
  if (!evaluated_) evaluate();
  return geometry::classical_approximations(model_->params);
}

std::vector<geometry::SubreflectorSection> Session::subreflector(int diameters) {
  if (!evaluated_) evaluate();
  return geometry::subreflector_sections(model_->params, diameters);
}

void Session::read_feed_array(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string();
  if (name.empty()) throw std::invalid_argument("a feed-array file has a name: " + path);
  params::ParameterTable& p = model_->params;
  // An integer parameter 30 is first turned into an array code with {1, 1}, so that the dialogue
  // runs.
  if (p.par(30) == std::trunc(p.par(30))) p.par(30) = rays::array_code(p.par(30), {1, 1});
  const params::BaseName folder = in_folder_of(path);
  // The dialogue works on a copy, and model_->feeds is replaced only when it ends without running
  // out of answers.
  rays::FeedTable feeds = model_->feeds;
  feeds.definitions = 0;  // a new definition, not the edits of the defined table
  CapturedConsole console;
  std::vector<std::string> answers = {name};
  if (rays::define_feed_array(p, feeds, folder, answer_lines(answers), console.console()) ==
      rays::FeedDialogueEnd::InputEnded) {
    // The dialogue asked again after saying why: the lines between its questions.
    const std::vector<std::string> lines = console.lines();
    const std::size_t asked = std::min<std::size_t>(lines.size(), kFeedQuestionLines);
    for (std::size_t k = lines.size(); k-- > asked;) {
      if (std::find(lines.begin(), lines.begin() + static_cast<long>(asked), lines[k]) ==
          lines.begin() + static_cast<long>(asked)) {
        throw FileError(lines[k]);
      }
    }
    throw FileError("cannot read the feed-array file " + path);
  }
  model_->feeds = feeds;
  evaluated_ = false;
}

void Session::write_output(const std::string& base, int plot_mode) {
  if (!evaluated_) evaluate();
  const params::OutputPaths paths = paths_for(base);
  CapturedConsole console;
  const output::CycleValues values = output::cycle_values(model_->params, result_, plot_mode);
  // The report file is opened before the plot page is composed, because compose also writes to it.
  format::FileWriter report(paths.report);
  output::write_report(*model_, values, result_, report);
  plots::PlotPage page(console.console());
  const format::FileStatus plot =
      page.compose(*model_, values, result_, paths.plot, report, console.console());
  const format::FileStatus text = report.close();
  // The report's failure is reported before the plot's. Only the plot's failure line has its
  // control column removed.
  if (!text) throw FileError(text.failure_line());
  if (!plot) throw FileError(visible(plot.failure_line()));
}

void Session::write_data(const std::string& base, int selector) {
  if (!evaluated_) evaluate();
  CapturedConsole console;
  const output::CycleValues values = output::cycle_values(model_->params, result_, 0);
  const format::FileStatus status =
      output::OUTPUTARR(model_->tables, paths_for(base), selector, result_.ray_count,
                        values.pattern_points, console.console());
  if (!status) throw FileError(visible(status.failure_line()));
}

// The thread settings are passed straight to the workspace's transforms.
int Session::threads() const { return model_->workspace.transforms.threads(); }

void Session::set_threads(int threads) { model_->workspace.transforms.set_threads(threads); }

void Session::use_point_by_point(bool on) { model_->workspace.transforms.use_point_by_point(on); }

}  // namespace kavrel
