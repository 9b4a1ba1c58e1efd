// Speed of whole pattern evaluations, each beside the same evaluation with
// every grid point summed on its own by the point-by-point transforms, and of
// one pass over a grid by the separable and point-by-point exact transforms
// (and by the grid methods at each instruction set the processor runs), and
// of the dialogue's "o" on the defaults both ways. After the runs a
// summary prints the ratios of the pairs measured in this run, the gain of a
// second thread on the largest grid and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/numeric.h"
#include "format/format.h"
#include "geometry/geometry.h"
#include "optimise/offsets_and_pointing.h"
#include "params/parameter_table.h"
#include "params/table_display.h"
#include "pattern/grid_request.h"
#include "pattern/grid_transform.h"
#include "pattern/instruction_sets.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "rays/feed_array.h"

namespace {

enum class Case { Defaults, Largest, Optimisation, FeedArray };

const char* name(Case c) {
  switch (c) {
    case Case::Defaults:
      return "defaults";
    case Case::Largest:
      return "largest";
    case Case::Optimisation:
      return "optimisation";
    case Case::FeedArray:
      return "feeds5x5";
  }
  return "";
}

// The built-in defaults with the rays and grid of `c`.
std::unique_ptr<pattern::Model> model_for(Case c) {
  auto m = std::make_unique<pattern::Model>();
  auto& p = m->params;
  params::load_defaults(p);
  geometry::recompute_aperture_height(p);
  switch (c) {
    case Case::Defaults:
      break;
    case Case::Largest:
      p.par(30) = 68;
      p.par(31) = 140;
      p.par(32) = 140;
      break;
    case Case::Optimisation:
      p.par(30) = 45;
      p.par(31) = -14;
      p.par(32) = -14;
      p.par(33) = 1.2;
      p.par(34) = 1.2;
      break;
    case Case::FeedArray:
      p.par(30) = 20.05;  // 5 x 5 feeds: the example array
      rays::example_array(m->feeds, 5, 5, p.par(40));
      break;
  }
  return m;
}

std::optional<pattern::EvaluationResult> evaluated(pattern::Model& m) {
  auto outcome = pattern::evaluate(m);
  if (const auto* e = std::get_if<pattern::Evaluation>(&outcome)) return e->result;
  return std::nullopt;
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

// Whole evaluations with the grid methods of the program, or point by point.
// An evaluation repeated unchanged reuses the subreflector hits and the
// reference sums of the one before; with `changed` every evaluation moves the
// subreflector by a nanometre and the taper by a thousandth of a decibel
// first, so that both are found afresh.
void BM_Evaluation(benchmark::State& state, Case c, bool point_by_point, int threads,
                   bool changed = false) {
  const auto m = model_for(c);
  m->workspace.transforms.set_threads(threads);
  m->workspace.transforms.use_point_by_point(point_by_point);
  const auto first = evaluated(*m);
  if (!first) {
    state.SkipWithError("the evaluation was refused");
    return;
  }
  auto& p = m->params;
  const double offset = p.par(10), taper = p.par(41);
  for (auto _ : state) {
    if (changed) {
      p.par(10) = p.par(10) == offset ? offset + 1e-9 : offset;
      p.par(41) = p.par(41) == taper ? taper + 1e-3 : taper;
    }
    benchmark::DoNotOptimize(evaluated(*m));
    // A feed array's reference grid holds amplitude 1 everywhere: no change
    // of the taper reaches it.
    if (changed && c != Case::FeedArray && m->workspace.reference_sums.last_found()) {
      state.SkipWithError("the change left the reference sums as they were");
      return;
    }
  }
  state.counters["rays"] = first->ray_count;
  state.counters["peak_MB"] = peak_megabytes();
}

// What the dialogue's "o" does: the optimisation rays in place of parameters
// 30 to 34, an evaluation, then the offsets optimised. False when the first
// evaluation was refused.
bool optimise_offsets(pattern::Model& m) {
  const optimise::OptimisationRays rays(m.params);
  const optimise::TrialEvaluation evaluate = [&m] { return pattern::evaluate(m); };
  if (std::holds_alternative<core::Refusal>(evaluate())) return false;
  benchmark::DoNotOptimize(optimise::optimise_offsets(evaluate, m.params, 0));
  return true;
}

// The dialogue's "o" on the defaults, every iteration from the same table.
void BM_Optimize(benchmark::State& state, bool point_by_point, int threads) {
  const auto m = model_for(Case::Defaults);
  m->workspace.transforms.set_threads(threads);
  m->workspace.transforms.use_point_by_point(point_by_point);
  const params::ParameterTable start = m->params;
  if (!optimise_offsets(*m)) {
    state.SkipWithError("the evaluation was refused");
    return;
  }
  for (auto _ : state) {
    m->params = start;
    benchmark::DoNotOptimize(optimise_offsets(*m));
  }
  state.counters["p22"] = m->params.par(22);
}

// One pass over the grid of `c` about its beam centre, the rays of an
// evaluation summed: the exact transform, or for the optimisation settings
// the table transform; the grid methods' kernels at `level`, or at the
// widest level the processor runs.
void BM_Pass(benchmark::State& state, Case c, bool point_by_point, int threads,
             std::optional<pattern::kernels::Isa> level = std::nullopt) {
  const auto m = model_for(c);
  const auto r = evaluated(*m);
  if (!r) {
    state.SkipWithError("the evaluation was refused");
    return;
  }
  m->workspace.transforms.use_point_by_point(point_by_point);
  m->workspace.transforms.set_threads(threads);
  if (level) m->workspace.transforms.use_isa(*level);
  const auto& p = m->params;
  const pattern::GridRequest request = pattern::grid_request(p);
  const int nu = request.nu, nv = request.nv;
  const double to_rad = 2 * core::kPi / p.par(0);  // lambda/D units to rad/m
  std::vector<double> u, v, power(static_cast<std::size_t>((nu + 1) * (nv + 1)));
  for (int i = 0; i <= nu; ++i) u.push_back(2 * p.par(33) * to_rad * (i - nu / 2) / nu);
  for (int j = 0; j <= nv; ++j) v.push_back(2 * p.par(34) * to_rad * (j - nv / 2) / nv);
  const auto& a = m->tables.aperture;
  const pattern::FrequencyGrid grid{u, v, r->u_c * to_rad, r->v_c * to_rad, request.actual};
  const pattern::ApertureSampleSet rays{a.x, a.y, a.amp, a.phase, r->ray_count, true};
  for (auto _ : state) {
    pattern::grid_power(grid, rays, m->workspace.sines, m->workspace.transforms, power);
    benchmark::DoNotOptimize(power.data());
  }
  state.counters["points"] = static_cast<double>(power.size());
  state.counters["rays"] = r->ray_count;
}

// Registers `run` under `name`, timed in milliseconds of real time (the
// threads' time counts); `iterations` fixes the count, 0 lets the library
// choose it.
template <typename Run>
void add(const std::string& name, Run run, int iterations = 0) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), run);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  if (iterations > 0) b->Iterations(iterations);
}

// The point-by-point runs take seconds each at the larger sizes: a few
// iterations are enough to see a ratio of a hundred.
void register_benchmarks() {
  // The largest grid first, so that the peak memory it reports is its own.
  const std::pair<Case, int> cases[] = {
      {Case::Largest, 1}, {Case::Defaults, 5}, {Case::Optimisation, 10}, {Case::FeedArray, 5}};
  for (const auto& [c, point_iterations] : cases) {
    const std::string n = name(c);
    add("Evaluation/" + n, [c](benchmark::State& s) { BM_Evaluation(s, c, false, 2); });
    add("Evaluation/" + n + "/one_thread",
        [c](benchmark::State& s) { BM_Evaluation(s, c, false, 1); });
    add("Evaluation/" + n + "/changed",
        [c](benchmark::State& s) { BM_Evaluation(s, c, false, 2, true); });
    add(
        "PointByPoint/" + n, [c](benchmark::State& s) { BM_Evaluation(s, c, true, 1); },
        point_iterations);
  }
  for (Case c : {Case::Defaults, Case::Largest, Case::Optimisation}) {
    const std::string n = name(c);
    add("Pass/" + n, [c](benchmark::State& s) { BM_Pass(s, c, false, 2); });
    add("Pass/" + n + "/one_thread", [c](benchmark::State& s) { BM_Pass(s, c, false, 1); });
    add(
        "PassPointByPoint/" + n, [c](benchmark::State& s) { BM_Pass(s, c, true, 1); },
        c == Case::Largest ? 1 : 5);
    // Each instruction set this processor runs, on one thread.
    for (pattern::kernels::Isa level : pattern::kernels::kEveryIsa) {
      if (!pattern::kernels::supported(level)) continue;
      add("PassAt/" + n + "/" + std::string(pattern::kernels::name(level)),
          [c, level](benchmark::State& s) { BM_Pass(s, c, false, 1, level); });
    }
  }
  add("Optimize/defaults", [](benchmark::State& s) { BM_Optimize(s, false, 2); });
  add(
      "OptimizePointByPoint/defaults", [](benchmark::State& s) { BM_Optimize(s, true, 1); }, 3);
}

// The console report, keeping the real time of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      failed_ = failed_ || run.error_occurred;
      const bool plain = run.run_type == Run::RT_Iteration;
      if (plain && !run.error_occurred)
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool failed() const { return failed_; }

  void print_summary() const {
    std::printf("\nRatios measured in this run (real time):\n");
    for (Case c : {Case::Defaults, Case::Largest, Case::Optimisation, Case::FeedArray}) {
      const std::string n = name(c);
      ratio("  whole evaluation, point by point / grid methods, " + n, "PointByPoint/" + n,
            "Evaluation/" + n);
      ratio("  the same on one thread, " + n, "PointByPoint/" + n,
            "Evaluation/" + n + "/one_thread");
      ratio("  the same, each evaluation after a change of the design, " + n, "PointByPoint/" + n,
            "Evaluation/" + n + "/changed");
    }
    for (Case c : {Case::Defaults, Case::Largest, Case::Optimisation}) {
      const std::string n = name(c);
      ratio("  one pass, point by point / grid methods, " + n, "PassPointByPoint/" + n,
            "Pass/" + n);
      ratio("  the same on one thread, " + n, "PassPointByPoint/" + n, "Pass/" + n + "/one_thread");
      const std::string widest(pattern::kernels::name(pattern::kernels::widest_supported()));
      ratio("  one pass on one thread, baseline / " + widest + " kernels, " + n,
            "PassAt/" + n + "/baseline", "PassAt/" + n + "/" + widest);
    }
    if (const auto o = quotient("OptimizePointByPoint/defaults", "Optimize/defaults"))
      std::printf("  o on the defaults: %.1f x (point by point / grid methods)\n", *o);
    ratio("  largest grid, whole evaluation on one thread / on two",
          "Evaluation/largest/one_thread", "Evaluation/largest");
    std::printf("  peak resident memory of this process: %.1f MB\n", peak_megabytes());
  }

 private:
  // The time of `slow` over that of `fast`, when both ran.
  std::optional<double> quotient(const std::string& slow, const std::string& fast) const {
    const auto s = seconds_.find(slow);
    const auto f = seconds_.find(fast);
    if (s == seconds_.end() || f == seconds_.end() || f->second <= 0) return std::nullopt;
    return s->second / f->second;
  }

  void ratio(const std::string& what, const std::string& slow, const std::string& fast) const {
    if (const auto r = quotient(slow, fast)) std::printf("%-72s %8.1f\n", what.c_str(), *r);
  }

  std::map<std::string, double> seconds_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
