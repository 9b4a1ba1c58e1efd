// The memo of the reference pattern's sums: it hands back the kept powers only
// for the very inputs they were summed from.
#include "pattern/grid_memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "pattern/transform.h"

namespace pattern {
namespace {

// The sample positions repeat with periods 7 and 5, the amplitudes fall from 1 by 0.01 per sample,
// and the phases rise by 0.1 per sample.
struct Inputs {
  Inputs() {
    SINARRAY(sines);
    for (int k = 0; k < 40; ++k) {
      const auto kf = static_cast<float>(k);
      x.push_back(0.5f * static_cast<float>(k % 7) - 1.5f);
      y.push_back(0.3f * static_cast<float>(k % 5) - 0.6f);
      amp.push_back(1.0f - 0.01f * kf);
      phase.push_back(0.1f * kf);
    }
  }
  // Both views are built from the current fields on every call, so a change made by a step shows
  // up in the next sum.
  FrequencyGrid grid() const { return {u, v, u_shift, 0, transform}; }
  ApertureSampleSet samples() const { return {x, y, amp, phase, count, phased}; }

  std::vector<double> u{-0.4, -0.2, 0, 0.2, 0.4}, v{-0.3, 0, 0.3};
  double u_shift = 0.05;
  Transform transform = Transform::Table;
  std::vector<float> x, y, amp, phase;
  int count = 40;
  bool phased = false;
  SineTable sines;
};

// Gives the expected powers, summed by the free grid_power without any memo.
std::vector<double> summed(const Inputs& in) {
  std::vector<double> p(in.u.size() * in.v.size());
  grid_power(in.grid(), in.samples(), in.sines, p);
  return p;
}

// The steps run in order on one Inputs and one memo, and each change stays in place for the steps
// after it. x[3] is 0.5 x 3 - 1.5 = 0, so writing -0.0 alters only the sign bit, yet the memo
// still sums again. Once count is 30, phase 35 is never summed, so changing it does not force a
// new sum.
TEST(GridMemo, HandsBackTheKeptPowersOnlyForTheSameInputs) {
  const struct {
    const char* what;
    std::function<void(Inputs&)> change;
    bool found;
  } steps[] = {
      {"first call", [](Inputs&) {}, false},
      {"the same inputs", [](Inputs&) {}, true},
      {"one amplitude", [](Inputs& in) { in.amp[17] = 0.5f; }, false},
      {"one position", [](Inputs& in) { in.y[39] = 2.0f; }, false},
      {"a zero of the other sign", [](Inputs& in) { in.x[3] = -0.0f; }, false},
      {"the same again", [](Inputs&) {}, true},
      {"fewer samples", [](Inputs& in) { in.count = 30; }, false},
      {"one frequency", [](Inputs& in) { in.v[2] = 0.31; }, false},
      {"the centre", [](Inputs& in) { in.u_shift = 0.06; }, false},
      {"the exact transform", [](Inputs& in) { in.transform = Transform::Exact; }, false},
      {"with phases", [](Inputs& in) { in.phased = true; }, false},
      {"one phase", [](Inputs& in) { in.phase[0] = 3.0f; }, false},
      {"a phase past the count",  // not summed, so not an input
       [](Inputs& in) { in.phase[35] = 1.0f; }, true},
  };
  Inputs in;
  GridMemo memo;
  GridWorkspace ws;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(in);
    // Filling with -1 means any cell the memo left unwritten would differ from summed().
    std::vector<double> p(in.u.size() * in.v.size(), -1.0);
    memo.grid_power(in.grid(), in.samples(), in.sines, ws, p);
    EXPECT_EQ(memo.last_found(), step.found);
    EXPECT_EQ(p, summed(in));
  }
}

// The zero powers summed with an empty sine table must not be handed back once the table is
// filled.
TEST(GridMemo, SumsAgainAfterTheSineTableIsFilled) {
  Inputs in;
  SineTable empty;
  GridMemo memo;
  GridWorkspace ws;
  std::vector<double> p(in.u.size() * in.v.size());
  memo.grid_power(in.grid(), in.samples(), empty, ws, p);
  EXPECT_EQ(p, std::vector<double>(p.size(), 0.0));
  memo.grid_power(in.grid(), in.samples(), in.sines, ws, p);
  EXPECT_FALSE(memo.last_found());
  EXPECT_EQ(p, summed(in));
}

// In point-by-point mode the memo keeps nothing, so even a repeated identical call is not found.
TEST(GridMemo, KeepsNothingWhenSummingPointByPoint) {
  Inputs in;
  GridMemo memo;
  GridWorkspace ws;
  ws.use_point_by_point(true);
  std::vector<double> p(in.u.size() * in.v.size());
  for (int call = 0; call < 2; ++call) {
    memo.grid_power(in.grid(), in.samples(), in.sines, ws, p);
    EXPECT_FALSE(memo.last_found());
  }
}

}  // namespace
}  // namespace pattern
