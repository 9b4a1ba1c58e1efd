#include "pattern/grid_workspace.h"

#include <algorithm>
#include <thread>

namespace pattern {

namespace {

constexpr int kMostThreads = 64;
// Threads taken by default: every processor, up to the parts a grid's
// samples are summed in, beyond which more threads would only wait.
constexpr int kDefaultThreads = 16;

int processors() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(n), 1, kDefaultThreads);
}

}  // namespace

GridWorkspace::GridWorkspace()
    : pool_(processors()), isa_(kernels::widest_supported()), shares_(pool_.threads()) {}

void GridWorkspace::set_threads(int threads) {
  pool_.set_threads(std::clamp(threads, 1, kMostThreads));
  shares_.resize(static_cast<std::size_t>(pool_.threads()));
}

kernels::Isa GridWorkspace::use_isa(kernels::Isa wanted) {
  isa_ = kernels::capped(wanted);
  return isa_;
}

}  // namespace pattern
