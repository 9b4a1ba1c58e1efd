#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/numeric.h"
#include "format/console.h"
#include "kavrel.h"
#include "output/report.h"
#include "params/parameter_files.h"
#include "params/table_display.h"
#include "pattern/grid_transform.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"

namespace kavrel {

namespace {

// A console with no input whose output is kept, for the lines an operation
// prints.
class CapturedConsole {
 public:
  CapturedConsole() : console_(in_, out_) {}
  format::Console& console() { return console_; }

  // The lines shown so far, without the empty ones.
  std::vector<std::string> lines() {
    console_.finish();
    std::vector<std::string> out;
    std::string line;
    for (const char c : out_.str()) {
      if (c == '\n' || c == '\r' || c == '\f') {
        if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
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

// Numbers that name an entry: 0 to 154 with a last digit of 0 to 4.
bool names_an_entry(int number) { return number >= 0 && number <= 154 && number % 10 <= 4; }

void check_number(int number) {
  if (!names_an_entry(number)) {
    throw std::out_of_range("there is no parameter No " + std::to_string(number) +
                            " (numbers 0 to 154 ending in 0 to 4)");
  }
}

// The label of a setup file: its name up to the first dot.
std::string label_of(const std::string& path) {
  const std::string file = std::filesystem::path(path).filename().string();
  return file.substr(0, file.find('.'));
}

bool names_working_file(const std::string& path) {
  const std::string file = std::filesystem::path(path).filename().string();
  return file == params::kWorkingFileName || file == "WORKING$.PAR";
}

// The table transform when parameter 32 is not greater than zero, as for the
// actual pattern of an evaluation.
pattern::Transform pattern_transform(const params::ParameterTable& p) {
  return p.par(32) > 0 ? pattern::Transform::Exact : pattern::Transform::Table;
}

template <typename T>
std::vector<T> head(const std::vector<T>& v, int n) {
  return std::vector<T>(v.begin(), v.begin() + n);
}

}  // namespace

Session::Session() : Session(std::string()) {}

Session::Session(std::string name)
    : model_(std::make_unique<pattern::Model>()), name_(std::move(name)) {
  params::load_defaults(model_->params);
  params::recompute_aperture_height(model_->params);
}

Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

Session Session::load(const std::string& path) {
  if (names_working_file(path)) return load_working(path);
  Session s(label_of(path));
  CapturedConsole console;
  try {
    params::read_setup_file(path, s.model_->params, console.console());
  } catch (const core::FatalError& e) {
    throw FileError(e.what());
  }
  params::recompute_aperture_height(s.model_->params);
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
  params::recompute_aperture_height(s.model_->params);
  return s;
}

void Session::save(const std::string& path) const {
  CapturedConsole console;
  params::show_settable(model_->params, console.console());
  params::show_computed(model_->params, console.console());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << console.text().substr(1) << '\n';  // the display without its first line end
  file.close();
  if (!file) throw FileError("cannot write " + path);
}

void Session::save_working(const std::string& path) const {
  CapturedConsole console;
  try {
    params::write_working_file(path, model_->params, console.console());
  } catch (const core::FatalError& e) {
    throw FileError(e.what());
  }
}

double Session::parameter(int number) const {
  check_number(number);
  return model_->params.par(number);
}

void Session::set_parameter(int number, double value) {
  check_number(number);
  if (number / 10 >= params::kSettableRows) {
    throw std::out_of_range("parameter No " + std::to_string(number) +
                            " is computed; only 00 to 54 can be set");
  }
  model_->params.par(number) = value;
  evaluated_ = false;
}

const params::ParameterTable& Session::parameters() const { return model_->params; }

const rays::FeedTable& Session::feeds() const { return model_->feeds; }

void Session::set_feeds(const rays::FeedTable& feeds) {
  model_->feeds = feeds;
  evaluated_ = false;
}

Evaluation Session::evaluate() {
  const std::variant<pattern::Evaluation, core::Refusal> outcome = pattern::evaluate(*model_);
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    evaluated_ = false;
    throw DesignError(refusal->line);
  }
  const pattern::Evaluation& e = std::get<pattern::Evaluation>(outcome);
  CapturedConsole console;  // the notes as the console shows them
  for (const core::Note& note : e.notes) console.console().record(note.text);
  result_ = e.result;
  evaluated_ = true;
  return {e.result, console.lines()};
}

PatternGrid Session::pattern() const {
  const output::CycleValues values = output::cycle_values(model_->params, result_, 0);
  PatternGrid g;
  g.nu = values.nu;
  g.nv = values.nv;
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
  if (!(extent > 0) || !std::isfinite(extent)) {
    throw std::invalid_argument("a beam map's extent must be a positive number of lambda/D");
  }
  if (!evaluated_) evaluate();
  pattern::Model& m = *model_;
  const params::ParameterTable& p = m.params;
  BeamMap map;
  map.size = size;
  map.extent = extent;
  map.step = size > 1 ? 2 * extent / (size - 1) : 0;
  map.u_centre = result_.u_c;
  map.v_centre = result_.v_c;
  map.wavelength = p.par(40);
  map.diameter = p.par(0);

  // Spatial frequencies in rad/m as the pattern grid spaces them: the whole
  // span 2 pi extent / (D/2) over size - 1 steps.
  const double to_radians = 2 * core::kPi / map.diameter;  // per lambda/D
  const double step = 2 * core::kPi * extent / (map.diameter / 2) / std::max(size - 1, 1);
  std::vector<double> axis(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) axis[static_cast<std::size_t>(i)] = step * (i - (size - 1) / 2.0);
  map.power.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const rays::ApertureSamples& a = m.tables.aperture;
  pattern::grid_power(
      {axis, axis, result_.u_c * to_radians, result_.v_c * to_radians, pattern_transform(p)},
      {a.x, a.y, a.amp, a.phase, result_.ray_count, true}, m.workspace.sines,
      m.workspace.transforms, map.power);
  return map;
}

geometry::Approximations Session::approximations() const {
  return geometry::classical_approximations(model_->params);
}

std::vector<geometry::SubreflectorSection> Session::subreflector(int diameters) const {
  return geometry::subreflector_sections(model_->params, diameters);
}

int Session::threads() const { return model_->workspace.transforms.threads(); }

void Session::set_threads(int threads) { model_->workspace.transforms.set_threads(threads); }

void Session::use_point_by_point(bool on) { model_->workspace.transforms.use_point_by_point(on); }

}  // namespace kavrel
