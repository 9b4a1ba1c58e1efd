// The cost of the Python module: one evaluation of the defaults through
// kavrel.Session.evaluate() beside the same evaluation through the C++
// session, and two sessions evaluated from two Python threads beside the
// same two one after the other. Python is embedded; the package kavrel is
// imported from the build tree.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include "kavrel.h"

namespace py = pybind11;

namespace {

void BM_EvaluateCpp(benchmark::State& state) {
  kavrel::Session s;
  for (auto _ : state) benchmark::DoNotOptimize(s.evaluate());
}
BENCHMARK(BM_EvaluateCpp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EvaluateModule(benchmark::State& state) {
  py::object s = py::module_::import("kavrel").attr("Session")();
  py::object evaluate = s.attr("evaluate");
  for (auto _ : state) benchmark::DoNotOptimize(evaluate());
}
BENCHMARK(BM_EvaluateModule)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two sessions of one thread each at 30 rays per radius, evaluated from two
// Python threads (argument 1) or one after the other (argument 0).
void BM_TwoSessions(benchmark::State& state) {
  py::dict scope;
  py::exec(R"(
import threading
import kavrel

def session(feed_y):
    s = kavrel.Session()
    s.set(rays=30, feed_y=feed_y)
    s.threads = 1
    return s

sessions = [session(0.3), session(0.6)]

def run(parallel):
    if not parallel:
        for s in sessions:
            s.evaluate()
        return
    workers = [threading.Thread(target=s.evaluate) for s in sessions]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
)",
           scope);
  py::object run = scope["run"];
  const bool parallel = state.range(0) != 0;
  for (auto _ : state) run(parallel);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_TwoSessions)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  py::scoped_interpreter python;
  py::module_::import("sys").attr("path").attr("insert")(0, KAVREL_PYTHON_DIR);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
