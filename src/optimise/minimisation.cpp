#include "optimise/minimisation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "format/note_sink.h"
#include "pattern/peak.h"

namespace optimise {

namespace {

constexpr int kLastWalkPoint = 19;
constexpr int kIterationsShown = 20;
constexpr double kDefaultStep = 0.1;
constexpr double kFlatSlope = 1e-9;
constexpr double kSteadySlope = 0.05;  // relative slope change that still doubles the step
constexpr double kFlatCurvature = 1e-7;

// Sets the varied parameter and evaluates; remembers the last point whose
// evaluation succeeded and returns the varied parameter to it on a refusal.
// The notes of each trial, and the refusal's line, go to `notes` in order.
class Trials {
 public:
  Trials(const TrialEvaluation& evaluate, params::ParameterTable& p, params::ParamNo vary,
         params::ParamNo minimise, format::NoteSink& notes)
      : evaluate_(evaluate),
        p_(p),
        vary_(vary),
        minimise_(minimise),
        last_good_(p.par(vary)),
        notes_(notes) {}

  std::optional<double> at(double x) {
    p_.par(vary_) = x;
    const std::variant<pattern::Evaluation, core::Refusal> outcome = evaluate_();
    if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
      for (const core::Note& n : refusal->notes) notes_.record(n.text);
      notes_.record(refusal->line);
      p_.par(vary_) = last_good_;
      return std::nullopt;
    }
    for (const core::Note& n : std::get<pattern::Evaluation>(outcome).notes) notes_.record(n.text);
    last_good_ = x;
    return p_.par(minimise_);
  }

 private:
  const TrialEvaluation& evaluate_;
  params::ParameterTable& p_;
  params::ParamNo vary_, minimise_;
  double last_good_;
  format::NoteSink& notes_;
};

// Trial points x(i), y(i) for i = 1..21 (slot 0 unused), the signed step and
// the last difference quotient.
struct Walk {
  std::array<double, 22> x{};
  std::array<double, 22> y{};
  double delta = 0;
  double slope = 0;
  int n = 0;
};

void print_refusal(format::RecordSink& console) {
  console.list("  Minimization stopped: evaluation refused, parameter left at last good value");
}

void print_heading(params::ParamNo vary, params::ParamNo minimise, format::RecordSink& console) {
  console.write("(2X,A,I2.2,A,I3.3,A,A,I2.2)", "Iter    Par", vary.number(), " Par",
                minimise.number(), "_min     diff       y'  ", " incrPar", vary.number());
}

void print_point(const Walk& w, int i, double slope, format::RecordSink& console,
                 Minimisation& out) {
  console.write("(2X,I3,5F10.4,F10.6)", i, w.x[i], w.y[i], w.y[i] - w.y[i - 1], slope, w.delta);
  out.points.push_back({i, w.x[i], w.y[i], w.y[i] - w.y[i - 1], slope, w.delta});
}

// Orders the starting point and the probe so that the walk continues in the
// direction in which the value fell.
Walk first_two_points(double x0, double y0, double x_probe, double y_probe) {
  Walk w;
  if (y0 > y_probe) {
    w.x[1] = x0, w.y[1] = y0, w.x[2] = x_probe, w.y[2] = y_probe;
  } else {
    w.x[1] = x_probe, w.y[1] = y_probe, w.x[2] = x0, w.y[2] = y0;
  }
  w.delta = w.x[2] - w.x[1];
  w.slope = (w.y[2] - w.y[1]) / w.delta;
  w.n = 2;
  return w;
}

// Walks until the value has stopped falling and one half step back has been
// taken, or up to the last walk point. False when an evaluation was refused.
bool walk(Walk& w, Trials& trials, format::RecordSink& console, Minimisation& out) {
  bool turned = false;
  for (int i = 3; i <= kLastWalkPoint; ++i) {
    w.x[i] = w.x[i - 1] + w.delta;
    const std::optional<double> y = trials.at(w.x[i]);
    if (!y) return false;
    w.y[i] = *y;
    w.n = i;
    const double slope = (w.y[i] - w.y[i - 1]) / w.delta;
    print_point(w, i, slope, console, out);
    if (turned) break;
    if (w.y[i] >= w.y[i - 1]) {
      turned = true;
      w.delta = -0.5 * w.delta;
    } else if (w.slope != 0 && std::abs((slope - w.slope) / w.slope) < kSteadySlope) {
      w.delta = 2 * w.delta;
    }
    w.slope = slope;
  }
  return true;
}

// Fits the last six points, the two that bracket a minimum counted twice when
// the walk turned in time. Returns the vertex, or nullopt when no minimum was
// bracketed or the fit has no usable curvature.
std::optional<double> fitted_minimum(Walk& w) {
  int n = w.n;
  if (n < kLastWalkPoint) {
    w.x[n + 1] = w.x[n - 1], w.y[n + 1] = w.y[n - 1];
    w.x[n + 2] = w.x[n], w.y[n + 2] = w.y[n];
    n += 2;
  }
  w.n = n;
  const int m = std::max(1, n - 5);
  const int count = n - m + 1;
  const std::optional<pattern::Parabola> fit = pattern::FITPARAB(
      std::span<const double>(w.x).subspan(m), std::span<const double>(w.y).subspan(m), count);
  if (w.y[n] < w.y[n - 2] || !fit || std::abs(fit->c) <= kFlatCurvature) return std::nullopt;
  const double vertex = -fit->b / (2 * fit->c);
  if (!std::isfinite(vertex)) return std::nullopt;
  return vertex;
}

}  // namespace

Minimisation OPTIMIZE(const TrialEvaluation& evaluate, params::ParameterTable& p,
                      params::ParamNo vary, params::ParamNo minimise, double step) {
  const double delta = (step > 0 && std::isfinite(step)) ? step : kDefaultStep;
  Minimisation out;
  format::NoteSink notes;
  Trials trials(evaluate, p, vary, minimise, notes);
  const auto finish = [&](WalkEnd end) {
    if (end == WalkEnd::Refused) print_refusal(notes);
    out.end = end;
    out.notes = notes.take();
    return out;
  };

  // First probe, one step below the starting point.
  const double x0 = p.par(vary), y0 = p.par(minimise);
  const std::optional<double> y_probe = trials.at(x0 - delta);
  if (!y_probe) return finish(WalkEnd::Refused);
  Walk w = first_two_points(x0, y0, x0 - delta, *y_probe);

  print_heading(vary, minimise, notes);
  notes.write("(2X,I3,5F10.4)", 1, w.x[1], w.y[1], 0.0f, 0.0f, 0.0f, 2, w.x[2], w.y[2],
              w.y[2] - w.y[1], w.slope, w.delta);
  out.points.push_back({1, w.x[1], w.y[1], 0, 0, 0});
  out.points.push_back({2, w.x[2], w.y[2], w.y[2] - w.y[1], w.slope, w.delta});
  if (std::abs(w.slope) < kFlatSlope) {
    notes.list("  Insensitive at this starting parameter_value!");
    return finish(WalkEnd::Insensitive);
  }

  if (!walk(w, trials, notes, out)) return finish(WalkEnd::Refused);
  const std::optional<double> vertex = fitted_minimum(w);
  if (!vertex) {
    p.par(vary) = w.x[w.n];
    notes.write("(A,I3,A)", " Couldn't find minimum in", kIterationsShown, " iterations");
    return finish(WalkEnd::NotFound);
  }
  if (!trials.at(*vertex)) return finish(WalkEnd::Refused);
  return finish(WalkEnd::Vertex);
}

}  // namespace optimise
