// The cost of the Python module: one evaluation of the defaults through
// kavrel.Session.evaluate() beside the same evaluation through the C++
// session; two sessions evaluated from two Python threads beside the same two
// one after the other; sweeps on one and two threads, and on a local Dask
// cluster of two worker processes beside two threads. Python is embedded; the
// package kavrel is imported from the build tree.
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

// A sweep of the feed's y offset on the defaults: evaluations per second on
// one thread and on two, one session each.
void BM_Sweep(benchmark::State& state) {
  py::dict scope;
  py::exec(R"(
import numpy
import kavrel

session = kavrel.Session()
vary = {21: numpy.linspace(0, 1.5, 200)}
)",
           scope);
  py::object sweep = py::module_::import("kavrel").attr("sweep");
  const py::int_ workers(state.range(0));
  // One sweep first, untimed: the session's first evaluation and the kept
  // subreflector hits are not part of what a sweep costs.
  sweep(scope["session"], scope["vary"], py::arg("workers") = workers, py::arg("progress") = false);
  for (auto _ : state) {
    sweep(scope["session"], scope["vary"], py::arg("workers") = workers,
          py::arg("progress") = false);
  }
  state.SetItemsProcessed(200 * state.iterations());
}
BENCHMARK(BM_Sweep)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A sweep of 2000 evaluations on the defaults: on a local Dask cluster of two
// worker processes (argument 1), beside the local run on two threads (0).
void BM_SweepDask(benchmark::State& state) {
  py::dict scope;
  scope["python"] = KAVREL_PYTHON_EXECUTABLE;
  py::exec(R"(
import multiprocessing
import numpy
import kavrel

# Worker processes run Debian's python3, not this program.
multiprocessing.set_executable(python)
session = kavrel.Session()
vary = {21: numpy.linspace(0, 1.5, 1000), 22: [0.0, 0.05]}
cluster = client = None

def start():
    global cluster, client
    from dask.distributed import Client, LocalCluster
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                           host="127.0.0.1", dashboard_address=None)
    client = Client(cluster)

def run():
    kavrel.sweep(session, vary, client=client, workers=2, progress=False)

def stop():
    client.close()
    cluster.close()
)",
           scope);
  const bool dask = state.range(0) != 0;
  if (dask) scope["start"]();
  // One run first, untimed, so that the workers have imported the module and
  // evaluated once, as the local threads have.
  scope["run"]();
  for (auto _ : state) scope["run"]();
  if (dask) scope["stop"]();
  state.SetItemsProcessed(2000 * state.iterations());
}
BENCHMARK(BM_SweepDask)
    ->ArgName("dask")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
