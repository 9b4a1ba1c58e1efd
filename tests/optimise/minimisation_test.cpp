#include "optimise/minimisation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "format/format.h"
#include "params/parameter_table.h"

namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

constexpr params::ParamNo kVary = 21;
constexpr params::ParamNo kMinimise = 140;
constexpr double kRounding = 1e-9;     // trial positions are sums of steps
constexpr double kFitRounding = 1e-6;  // the fit solves its normal equations directly

// A stand-in for the pattern evaluation: the minimised parameter is a function
// of the varied one. It records where it was asked to evaluate and refuses
// beyond `refuse_above`.
struct StandIn {
  std::function<double(double)> f;
  double refuse_above = 1e300;
  params::ParameterTable p;
  std::vector<double> evaluated;

  StandIn(std::function<double(double)> fn, double start) : f(std::move(fn)) {
    p.par(kVary) = start;
    p.par(kMinimise) = f(start);
  }
  // The walk's records as the console shows them.
  format::RecordBuffer run(double step) {
    const optimise::TrialEvaluation evaluate =
        [this]() -> std::variant<pattern::Evaluation, core::Refusal> {
      if (p.par(kVary) > refuse_above) return core::Refusal{"  Refused by the stand-in"};
      evaluated.push_back(p.par(kVary));
      p.par(kMinimise) = f(p.par(kVary));
      return pattern::Evaluation{p, {}, {}};
    };
    walk = optimise::OPTIMIZE(evaluate, p, kVary, kMinimise, step);
    format::RecordBuffer console(81);
    for (const core::Note& n : walk.notes) console.record(n.text);
    return console;
  }
  optimise::Minimisation walk;
};

double parabola_at_037(double x) { return 3 + 10 * (x - 0.37) * (x - 0.37); }

TEST(Minimisation, WalksUpTurnsBackAndLandsOnTheVertex) {
  for (const double step : {0.0, -1.0}) {  // a step that is not positive means 0.1
    SCOPED_TRACE(step);
    StandIn s(parabola_at_037, 0);
    const format::RecordBuffer out = s.run(step);
    EXPECT_THAT(s.evaluated,
                Pointwise(DoubleNear(kRounding), {-0.1, 0.1, 0.2, 0.3, 0.4, 0.5, 0.45, 0.37}));
    EXPECT_NEAR(s.p.par(kVary), 0.37, 1e-9);
    EXPECT_NEAR(s.p.par(kMinimise), 3.0, 1e-12);
    // Heading, the first two points and the walk points 3 to 8.
    EXPECT_THAT(out.lines, ElementsAre("  Iter    Par21 Par140_min     diff       y'   incrPar21",
                                       "    1   -0.1000    5.2090    0.0000    0.0000    0.0000",
                                       "    2    0.0000    4.3690   -0.8400   -8.4000    0.1000",
                                       "    3    0.1000    3.7290   -0.6400   -6.4000    0.1000",
                                       "    4    0.2000    3.2890   -0.4400   -4.4000    0.1000",
                                       "    5    0.3000    3.0490   -0.2400   -2.4000    0.1000",
                                       "    6    0.4000    3.0090   -0.0400   -0.4000    0.1000",
                                       "    7    0.5000    3.1690    0.1600    1.6000    0.1000",
                                       "    8    0.4500    3.0640   -0.1050    2.1000   -0.0500"));
    // The walk as data: the printed points, ended on the vertex.
    EXPECT_EQ(s.walk.end, optimise::WalkEnd::Vertex);
    ASSERT_EQ(s.walk.points.size(), 8u);
    EXPECT_NEAR(s.walk.points[7].x, 0.45, kRounding);
    EXPECT_NEAR(s.walk.points[7].step, -0.05, kRounding);
  }
}

TEST(Minimisation, ProbeBelowIsLowerSoTheWalkGoesDownWithoutDoubling) {
  StandIn s([](double x) { return 3 + 10 * (x + 0.25) * (x + 0.25); }, 0);
  const format::RecordBuffer out = s.run(0.02);
  std::vector<double> want;
  for (int k = 1; k <= 13; ++k) want.push_back(-0.02 * k);
  want.push_back(-0.25);  // half step back
  want.push_back(-0.25);  // the vertex
  EXPECT_THAT(s.evaluated, Pointwise(DoubleNear(kFitRounding), want));
  EXPECT_NEAR(s.p.par(kVary), -0.25, kFitRounding);
  EXPECT_EQ(out.lines[1].substr(0, 25), "    1    0.0000    3.6250");
  EXPECT_EQ(out.lines[2].substr(0, 25), "    2   -0.0200    3.5290");
}

TEST(Minimisation, ConstantValueIsInsensitiveAndKeepsTheProbe) {
  StandIn s([](double) { return 7.5; }, 2);
  const format::RecordBuffer out = s.run(0.5);
  EXPECT_THAT(s.evaluated, ElementsAre(1.5));
  EXPECT_EQ(s.p.par(kVary), 1.5);
  ASSERT_EQ(out.lines.size(), 4u);
  EXPECT_EQ(out.lines[3], "   Insensitive at this starting parameter_value!");
  EXPECT_EQ(s.walk.end, optimise::WalkEnd::Insensitive);
}

TEST(Minimisation, EndlesslyFallingValueDoublesTheStepAndGivesUp) {
  StandIn s([](double x) { return 3 - x; }, 0);
  const format::RecordBuffer out = s.run(0.1);
  EXPECT_EQ(s.evaluated.size(), 18u);  // the probe and walk points 3 to 19
  EXPECT_NEAR(s.evaluated[2], 0.3, kRounding);
  EXPECT_NEAR(s.p.par(kVary), 13107.1, 1e-6);
  EXPECT_EQ(out.lines.back(), " Couldn't find minimum in 20 iterations");
  // F10.4 fills its field with 13107.1000 and has no room for -13104.1000.
  EXPECT_EQ(out.lines[out.lines.size() - 2].substr(0, 25), "   1913107.1000**********");
}

TEST(Minimisation, RefusedEvaluationStopsAtTheLastGoodPoint) {
  struct Case {
    double refuse_above, left_at;
    std::size_t evaluations;
  };
  // Refused at 0.3 during the walk, and at the first probe.
  for (const Case c : {Case{0.25, 0.2, 3}, Case{-0.5, 0.0, 0}}) {
    SCOPED_TRACE(c.refuse_above);
    StandIn s(parabola_at_037, 0);
    s.refuse_above = c.refuse_above;
    const format::RecordBuffer out = s.run(0.1);
    EXPECT_EQ(s.evaluated.size(), c.evaluations);
    EXPECT_NEAR(s.p.par(kVary), c.left_at, kRounding);
    EXPECT_EQ(s.p.par(kMinimise), parabola_at_037(s.p.par(kVary)));
    EXPECT_THAT(out.lines.back(), ::testing::HasSubstr("evaluation refused"));
    // The refusal's own line comes before the stop.
    EXPECT_EQ(out.lines[out.lines.size() - 2], "  Refused by the stand-in");
    EXPECT_EQ(s.walk.end, optimise::WalkEnd::Refused);
  }
}

}  // namespace
