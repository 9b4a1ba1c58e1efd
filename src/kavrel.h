// Kavrel as a library: one session owns one telescope design and its last
// evaluation, and offers every operation of the console as a call that
// returns data. The console dialogue and the Python module `kavrel` reach the
// same computations; nothing here prints.
//
//   kavrel::Session s = kavrel::Session::load("dish1.par");
//   s.set_parameter(21, 0.7504);
//   kavrel::Evaluation e = s.evaluate();        // throws kavrel::DesignError
//   double squint = s.parameter(121);
//   kavrel::BeamMap map = s.beam_map(512, 2.5);
#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/notes.h"
#include "geometry/formulae.h"
#include "geometry/subshape.h"
#include "optimise/minimisation.h"
#include "optimise/offsets_and_pointing.h"
#include "params/parameter_table.h"
#include "pattern/evaluation.h"
#include "rays/aperture.h"

namespace pattern {
struct Model;
}

namespace kavrel {

// An evaluation or an operation that was refused; what() is the line the
// console prints in its place.
class DesignError : public std::runtime_error {
 public:
  explicit DesignError(const std::string& line) : std::runtime_error(line) {}
};

// A setup, working or output file that cannot be read or written, or holds
// something that is not a number where a number belongs.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& what) : std::runtime_error(what) {}
};

// One evaluation: the nine values the console hands to the report and the
// plot, and the notes the console prints while it evaluates (warnings and
// figures that could not be formed), in their order, each with its place.
struct Evaluation {
  pattern::EvaluationResult result;
  std::vector<core::Note> notes;
};

// The pattern grid of the last evaluation: (nv + 1) rows along v of (nu + 1)
// points along u, row j at [j (nu + 1), (j + 1) (nu + 1)); spatial frequencies
// in units of lambda/D, powers |F|^2 as the pattern table holds them.
struct PatternGrid {
  int nu = 0;
  int nv = 0;
  std::vector<float> u;
  std::vector<float> v;
  std::vector<float> power;      // the actual pattern
  std::vector<float> phaseless;  // the same rays without their phase
  std::vector<float> reference;  // the reference pattern (reference index 2 or more)
  std::vector<float> residue;    // the residua
};

// The aperture samples of the last evaluation, one per traced ray: position
// relative to the aperture centre (m), relative amplitude (0 when spilled)
// and phase (rad).
struct ApertureSamples {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> amplitude;
  std::vector<float> phase;
};

// The far-field power of the last evaluation's aperture on a square map about
// the beam centre: size x size points spaced evenly over +/- extent lambda/D
// along u and v; point (i along u, j along v) at power[j size + i].
struct BeamMap {
  int size = 0;
  double extent = 0;    // half width, lambda/D
  double step = 0;      // spacing of the points, lambda/D
  double u_centre = 0;  // beam centre, lambda/D (the map's centre)
  double v_centre = 0;
  double wavelength = 0;  // m (parameter 40)
  double diameter = 0;    // m (parameter 00)
  std::vector<double> power;
};

class Session {
 public:
  // The built-in defaults, with parameter 42 computed from them, named RT80_
  // as the console names a run on the defaults.
  Session();
  ~Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;

  // Reads a setup file over the defaults, as the command line does; the
  // session is named after the file. The console's message about a file that
  // ends early is kept in load_notes().
  static Session load(const std::string& path);
  // Reads the first 30 values of a working file (working$.par).
  static Session load_working(const std::string& path);

  // Writes the settable block as the console shows it, with the computed
  // block after it: a setup file that load() reads back. Both writers replace
  // an older file only when the new one is complete; a file that cannot be
  // written throws FileError naming it and the reason, the older one kept.
  void save(const std::string& path) const;
  // Writes all 80 values as the "$" command does.
  void save_working(const std::string& path) const;

  // The base name of the session's files (RT80_, dish1, ...).
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::vector<std::string>& load_notes() const { return load_notes_; }

  // Parameter n (any number that addresses the table).
  double parameter(int number) const;
  // Sets parameter n; only the settable rows 0 to 5 accept a value.
  void set_parameter(int number, double value);
  const params::ParameterTable& parameters() const;

  // The feed table that a fractional parameter 30 evaluates (a feed array:
  // nx rows of ny feeds, rays::array_size of parameter 30). While it has not
  // been defined, an evaluation of a feed array defines the example array,
  // as ENTER does in the console's feed-array dialogue.
  const rays::FeedTable& feeds() const;
  void set_feeds(const rays::FeedTable& feeds);
  // Defines the feed table from a feed-array file, as its name typed in the
  // console's dialogue does; the array size in parameter 30 becomes the
  // file's. Throws FileError with the console's line when the file cannot be
  // read.
  void read_feed_array(const std::string& path);

  // Trace, transform and analyse the current parameters. Throws DesignError
  // with the console's line when the evaluation is refused; the computed rows
  // then keep the last good evaluation.
  Evaluation evaluate();
  // True when the computed rows and arrays belong to the current parameters.
  bool evaluated() const { return evaluated_; }
  // The nine values of the last evaluation.
  const pattern::EvaluationResult& result() const { return result_; }

  PatternGrid pattern() const;
  ApertureSamples aperture() const;
  // Evaluates first when the parameters changed since the last evaluation.
  // The map is summed with the transform parameter 32 selects for the
  // pattern (exact when positive, table otherwise) on the session's threads.
  BeamMap beam_map(int size, double extent);

  // Minimises parameter `target` (60 to 154) by walking parameter `vary`
  // (00 to 42) from its value with `step` (0.1 when not positive), under the
  // optimisation ray settings, as "-NN,MMM step" does; the varied parameter
  // keeps where the walk ended. The walk starts from an evaluation with the
  // optimisation rays, as it does in the console after an edit.
  optimise::Minimisation minimise(int vary, int target, double step);
  // Optimises the feed offsets for gain as "o" does (under the optimisation
  // ray settings, with `step` as the walks' step).
  optimise::OffsetOptimisation optimise_offsets(double step);
  // The pointing and gain rates of parameter `number` as "p n" computes them:
  // the parameter moved by a small step and evaluated, then put back and
  // evaluated again. Throws DesignError when either evaluation is refused.
  optimise::PointingRates pointing_rates(int number);

  // What "a" and "m" show, for the current parameters (evaluated first when
  // they changed; DesignError when that is refused).
  geometry::Approximations approximations();
  std::vector<geometry::SubreflectorSection> subreflector(int diameters);

  // Writes the report `base`.txt and the plot page `base`.ps (plot mode as
  // "g" takes it) of the current parameters, evaluated first when they
  // changed, exactly as "g" does; the plot page adds its records to the
  // report. Throws FileError with the console's line when a file cannot be
  // written.
  void write_output(const std::string& base, int plot_mode);
  // Writes the data files `base`.res, `base`.pat and `base`.dat that the
  // digits ijk of `selector` choose, as "$ ijk" does.
  void write_data(const std::string& base, int selector);

  // Threads of the grid transforms and the ray tracing (every processor by
  // default). Results do not depend on it.
  int threads() const;
  void set_threads(int threads);
  // Sums every point of the pattern and the maps on its own with the
  // point-by-point transforms, the reference the faster sums are measured
  // against (off by default).
  void use_point_by_point(bool on);

  // The model, for the benchmarks and the console-side tests.
  const pattern::Model& model() const { return *model_; }

 private:
  explicit Session(std::string name);
  // One evaluation of the current parameters, kept as the session's last
  // when it succeeds: what the minimisations call for every trial.
  std::variant<pattern::Evaluation, core::Refusal> trial();

  std::unique_ptr<pattern::Model> model_;
  std::string name_;
  std::vector<std::string> load_notes_;
  pattern::EvaluationResult result_;
  bool evaluated_ = false;
};

// The largest map side beam_map() accepts.
inline constexpr int kLargestMapSize = 4096;

// Names of the parameters for scripts ("feed_y" is parameter 21): every
// number of the table has one.
struct ParameterName {
  params::ParamNo number = 0;
  std::string_view name;
};
std::span<const ParameterName> parameter_names();
// The number of a name; throws std::out_of_range for an unknown name.
int parameter_number(std::string_view name);
// The name of a number; throws std::out_of_range when it addresses no entry.
std::string_view parameter_name(int number);
// The console's description of parameter n (trailing blanks removed).
std::string parameter_description(int number);

}  // namespace kavrel
