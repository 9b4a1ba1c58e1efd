// The pattern plot page: its records on a hand-made 3 x 3 pattern, the
// report records it adds, its refusals, and whole pages of an evaluated
// antenna rendered by Ghostscript.
#include "plots/plot_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "format/format.h"
#include "geometry/geometry.h"
#include "output/report.h"
#include "params/output_paths.h"
#include "params/table_display.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "postscript/plot_capture.h"
#include "postscript/rendered_page.h"
#include "rays/raytrace.h"
#include "support/evaluate_model.h"
#include "support/parameter_settings.h"
#include "support/refusal_printer.h"

namespace {

using plots::PlotMode;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Coordinates reach the file in points with two decimals.
constexpr double kPointRounding = 0.005 / 72.0 + 1e-6;

// ---------------------------------------------------------------- helpers

using plot_test::Pen;
using plot_test::pen_of;

void expect_pen(const std::vector<Pen>& got, const std::vector<Pen>& want) {
  plot_test::expect_pen_within(got, want, kPointRounding);
}

// The records after the last record equal to `from`, up to (not including)
// the next record that ends with `until`.
std::vector<std::string> section(const std::vector<std::string>& records, const std::string& from,
                                 const std::string& until) {
  const auto start = std::find(records.rbegin(), records.rend(), from);
  EXPECT_NE(start, records.rend()) << "no record " << from;
  std::vector<std::string> out;
  for (auto it = start.base(); it != records.end(); ++it) {
    if (it->ends_with(until)) break;
    out.push_back(*it);
  }
  return out;
}

// ---------------------------------------------------------------- a hand-made page

// The default antenna (D = 80 m, 5 GHz) with its geometry derived, a 3 x 3
// pattern grid on u = -2, 0, 2 and v = -1, 0, 1 with the peak 100 at the
// centre and 20 elsewhere, residua 0.5 k - 1 in row k, and three rays.
class HandPage : public ::testing::Test {
 protected:
  HandPage() : page(console, plot_test::fixed_time) {
    auto& p = m.params;
    params::load_defaults(p);
    geometry::recompute_aperture_height(p);
    EXPECT_EQ(geometry::GEOMETRY(p), std::nullopt);
    p.par(43) = 2;
    p.par(122) = 0.2;
    p.par(124) = 0.2;
    p.par(140) = 1.234;
    p.par(141) = 5.678;
    p.par(151) = -10;
    p.par(152) = 20;
    name_files(dir.file("RT80_"));

    auto& t = m.tables.pattern;
    for (int k = 0; k < 9; ++k) {
      const auto i = static_cast<float>(k % 3), j = static_cast<float>(k / 3);
      t.u[static_cast<std::size_t>(k)] = 2 * i - 2;
      t.v[static_cast<std::size_t>(k)] = j - 1;
      t.pow[static_cast<std::size_t>(k)] = k == 4 ? 100.0f : 20.0f;
      t.noph[static_cast<std::size_t>(k)] = 1.0f;
      t.res[static_cast<std::size_t>(k)] = 0.5f * static_cast<float>(k) - 1;
    }
    values.peak_power = 100;
    values.frequency = 0.299792458 / p.par(40);
    values.nu = 2;
    values.nv = 2;
    values.pattern_points = 9;
    values.aperture_centre = p.par(0) / 2 + p.par(1);
    results.u_lo = -0.5;
    results.u_hi = 0.5;
    results.k_max = 4;
    results.p_max = 100;
    results.ray_count = 3;
  }

  // Output names: the stem followed by ".ps" in the base name buffer, the
  // base end at the dot.
  void name_files(const std::string& stem) {
    m.base.write_from(1, stem + ".ps");
    m.base.base_end = static_cast<int>(stem.size()) + 1;
  }
  std::string plot_path() const { return params::output_paths(m.base).plot; }
  std::string report_path() const { return params::output_paths(m.base).report; }

  // Composes the page on a report opened here and closed after it, as the
  // evaluation cycle does; returns the plot file's records.
  std::vector<std::string> compose(int plot_mode) {
    values.plot_mode = plot_mode;
    format::FileWriter report(report_path());
    plot = page.compose(m, values, results, plot_path(), report, console);
    EXPECT_TRUE(report.close().ok());
    return plot_test::file_records(plot_path());
  }
  std::vector<std::string> report_records() const { return plot_test::file_records(report_path()); }

  plot_test::TempDir dir;
  format::RecordBuffer console;
  plots::PlotPage page;
  pattern::Model m;
  output::CycleValues values;
  pattern::EvaluationResult results;
  format::FileStatus plot;  // how the last page's file ended
};

TEST(PlotMode, DecodesKindMagnificationAndCurveModeWithTruncatingDivision) {
  struct Case {
    int n;
    bool voltage;
    int magnification, curve_mode;
  };
  constexpr Case kCases[] = {
      {0, false, 0, -2},     {1, true, 0, -2},       {100, false, 10, -2}, {10, false, 1, -2},
      {1000, false, 0, -1},  {2000, false, 0, 0},    {4000, false, 0, 2},  {2101, true, 10, 0},
      {-1000, false, 0, -3}, {-1010, false, -1, -3}, {-5, true, 0, -2},    {999, true, 99, -2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    const PlotMode mode = plots::decode_plot_mode(c.n);
    EXPECT_EQ(mode.voltage, c.voltage);
    EXPECT_EQ(mode.magnification, c.magnification);
    EXPECT_EQ(mode.curve_mode, c.curve_mode);
  }
}

TEST_F(HandPage, TitleHalfPowerLevelAndInsetFollowThePlotMode) {
  struct Case {
    int mode;
    const char* title;
    double level;  // inches above the upper panel's origin
    bool inset;
  };
  const Case kCases[] = {
      {0, "(Power pattern of  80 m Cassegrain antenna at  5.0 GHz ) Lend",
       0.25 * 5.85 + 0.375 * 5.85, true},
      {1, "(Voltage pattern of  80 m Cassegrain antenna at  5.0 GHz ) Lend",
       0.25 * 5.85 + 0.75 * 5.85 * std::sqrt(0.5), true},
      {100, "(Power pattern of  80 m Cassegrain antenna at  5.0 GHz ) Lend", 0.94 * 5.85, false},
      {10, "(Power pattern of  80 m Cassegrain antenna at  5.0 GHz ) Lend", 0.94 * 5.85, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    const auto records = compose(c.mode);
    EXPECT_THAT(records, Contains(StartsWith(c.title)));
    // The level runs between the half-power points u = -0.5 and 0.5, which lie
    // at 2.625 and 4.375 in on a panel 7 in wide for u from -2 to 2.
    const auto pen = pen_of(records);
    const auto mark = std::find_if(pen.begin(), pen.end(), [](const Pen& q) {
      return q.op == 'M' && std::abs(q.x - 2.625) < kPointRounding;
    });
    ASSERT_NE(mark, pen.end());
    ASSERT_NE(mark + 1, pen.end());
    expect_pen({*mark, *(mark + 1)}, {{'M', 2.625, c.level}, {'D', 4.375, c.level}});
    EXPECT_EQ(std::find(records.begin(), records.end(), "(x/u) Lend") != records.end(), c.inset);
    EXPECT_THAT(records, Contains(StartsWith("( 12.00') Lend")));
  }
}

// The central cut, emphasised, drawn as a polyline (curve mode 2): the peak
// cut reaches the top of the panel, and a magnified page multiplies by 100/m,
// caps the points near the centre at the peak and shrinks the scale to 0.47.
TEST_F(HandPage, CentralCutIsScaledLiftedAndCappedAsTheModeAsks) {
  const double lift = 1.4625;           // the central cut's lift: 0.25 H
  const double ys = 5.85 * 0.75 / 100;  // the peak cut j = 1 of 2 reaches the top
  struct Case {
    int mode;
    double side, centre;  // page heights of u = +-2 and u = 0
  };
  const Case kCases[] = {
      {4000, 20 * ys + lift, 5.85},
      {4001, std::sqrt(20.0) * 5.85 * 0.75 / 10 + lift, 5.85},
      {4100, 200 * ys * 0.47 + lift, 100 * ys * 0.47 + lift},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    const auto records = compose(c.mode);
    const auto pen = pen_of(section(records, " 0.500 0.000 0.000 Sc", " Sc"));
    expect_pen(pen, {{'M', 0, c.side}, {'D', 0, c.side}, {'D', 3.5, c.centre}, {'D', 7, c.side}});
  }
}

TEST_F(HandPage, LowerPanelAddsTheResiduaSectionsToTheReportAndLeavesThemAlone) {
  const std::vector<float> before(m.tables.pattern.res.begin(), m.tables.pattern.res.begin() + 9);
  compose(0);
  EXPECT_THAT(
      report_records(),
      ElementsAre("", " Central section (u,v0,Difference); Nu =    3",
                  "       -2.00       0.00       0.50", "        0.00       0.00       1.00",
                  "        2.00       0.00       1.50",  //
                  "", " Central section (u0,v,Difference); Nv =    3",
                  "        0.00      -1.00      -0.50", "        0.00       0.00       1.00",
                  "        0.00       1.00       2.50"));
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(m.tables.pattern.res[k], before[k]);
}

TEST_F(HandPage, WithoutAReferencePatternThereIsNoLowerPanelAndNoReportRecord) {
  for (double reference : {1.9, -1.0, 0.0}) {
    SCOPED_TRACE(reference);
    m.params.par(43) = reference;
    const auto records = compose(0);
    EXPECT_THAT(report_records(), IsEmpty());
    EXPECT_THAT(records, Not(Contains(HasSubstr("Power pattern distortions"))));
    EXPECT_THAT(records, Not(Contains(HasSubstr("-309.60 translate"))));
  }
  m.params.par(43) = -2;
  compose(0);
  EXPECT_EQ(report_records().size(), 10u);
}

// Residua from -10 % to 20 % of the peak 100: the lowest lies at 0 and the
// largest magnitude, 20, at 0.3 PEAK, so the gain is 1.5; the stack's first
// point is the page's zero, and the central cut is lifted by one cut of 33.3.
TEST_F(HandPage, ResidualPatternHasItsScaleBarLossesAndLiftedCentralCut) {
  const auto records = compose(4000);
  const double ys = 5.85 * 0.75 / 100;
  const double step = 0.5 * 5.85 / 2 / ys;
  const auto at = [&](double res) { return ((res + 10) * 1.5 - 13.5 + step) * ys; };
  expect_pen(pen_of(section(records, " 0.000 0.000 0.500 Sc", " Sc")),
             {{'M', 0, at(0.5)}, {'D', 0, at(0.5)}, {'D', 3.5, at(1.0)}, {'D', 7, at(1.5)}});

  // The bar: 20 % of the peak is 1.5 * 20 * ys = 1.31625 in high.
  const auto lower = section(records, " 0.040 Slw", "Lend");
  const double top = 1.4625 + 1.31625;
  expect_pen(pen_of(lower), {{'M', 0.6, top},
                             {'D', 0.8, top},
                             {'D', 0.7, top},
                             {'D', 0.7, 1.4625},
                             {'D', 0.8, 1.4625},
                             {'D', 0.6, 1.4625}});
  EXPECT_THAT(records, Contains(StartsWith("( 20.000 %) Lend")));
  EXPECT_THAT(records, Contains(StartsWith("(Spillover loss = 5.678 %) Lend")));
  EXPECT_THAT(records, Contains(StartsWith("(Aberration loss = 1.234 %) Lend")));
  EXPECT_THAT(records, Contains(StartsWith("(HPBW) Lend")));
}

TEST_F(HandPage, ScaleBelowAHundredthOfAPercentIsPrintedWithAnExponent) {
  m.params.par(151) = 0;
  m.params.par(152) = 0;  // no differences: the scale is 0.0001 of 100, 1e-4 %
  EXPECT_THAT(compose(0), Contains(StartsWith("( 1.0e-4 %) Lend")));
}

TEST_F(HandPage, LowerTitleNamesTheFeedOffsetWhenThereIsOne) {
  struct Case {
    double x, y;
    const char* title;
  };
  constexpr Case kCases[] = {
      {0, 0, "(Power pattern distortions due to offset\\(s\\)) Lend"},
      {0.0005, 0, "(Power pattern distortions due to offset\\(s\\)) Lend"},
      {0, -0.0004, "(Power pattern distortions due to offset\\(s\\)) Lend"},
      {0.01, 0, "(Power pattern distortions with feed offset of  0.010 m) Lend"},
      {0.001, -0.02, "(Power pattern distortions with feed offset of  0.020 m) Lend"},
      {0, -0.02, "(Power pattern distortions with feed offset of -0.020 m) Lend"},
      {0.006, -0.008, "(Power pattern distortions with feed offset of  0.010 m) Lend"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    m.params.par(20) = c.x;
    m.params.par(21) = c.y;
    EXPECT_THAT(compose(0), Contains(StartsWith(c.title)));
  }
}

// Rays coloured by phase relative to the central ray and by amplitude; a
// spilled ray is drawn in (1, 0, 0.2) whatever its phase.
TEST_F(HandPage, InsetColoursEachRayByPhaseAndAmplitude) {
  const rays::RayResult central = rays::RAYTRACE(m.params, values.aperture_centre, 0.0);
  const double turns = central.path / m.params.par(40);
  const double f_c = turns - std::trunc(turns);
  const double two_pi = 2 * 3.1415926535898;
  struct Ray {
    float x, y, amp;
    double phase;
  };
  const Ray kRays[] = {
      {10, 0, 0, 1}, {-10, 20, 2, two_pi * (f_c + 0.25)}, {0, -20, 0.5f, two_pi * (f_c - 0.25)}};
  for (std::size_t k = 0; k < 3; ++k) {
    m.tables.aperture.x[k] = kRays[k].x;
    m.tables.aperture.y[k] = kRays[k].y;
    m.tables.aperture.amp[k] = kRays[k].amp;
    m.tables.aperture.phase[k] = static_cast<float>(kRays[k].phase);
  }
  const auto table_before = m.params.values();

  const auto records = compose(0);
  // sigma = 2.4/80 in per metre; radius sqrt(15000/3) 0.006 = 0.4243 in.
  EXPECT_THAT(records,
              testing::IsSupersetOf({" 1.000 0.000 0.200 Sc", "Np 21.60 0.00 30.55 C fill",
                                     " 0.250 1.000 0.300 Sc", "Np -21.60 43.20 30.55 C fill",
                                     " 0.750 0.800 0.650 Sc", "Np 0.00 -43.20 30.55 C fill"}));
  EXPECT_EQ(m.params.values(), table_before) << "the page only reads the parameter table";
}

TEST_F(HandPage, ExistingPlotFileIsReplacedWithoutAShell) {
  // A name a command processor would act on: it must only name the file.
  name_files(dir.file("RT80_; touch hacked"));
  std::ofstream(plot_path()) << "not a plot\n";
  compose(0);
  EXPECT_THAT(plot_test::file_bytes(plot_path()), StartsWith("%!PS-Adobe-3.0\r\n"));
  EXPECT_FALSE(std::filesystem::exists("hacked"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("hacked")));
  EXPECT_TRUE(plot.ok());
  EXPECT_EQ(plot.path, plot_path());
}

// The page writes the plot file it is given, whatever the model's base name
// says, and leaves the report open: its owner may still add to it, and the
// file appears only when the owner closes it.
TEST_F(HandPage, ThePageWritesTheGivenPlotFileAndLeavesTheReportToItsOwner) {
  name_files(dir.file("elsewhere"));
  std::filesystem::create_directory(dir.file("given"));
  const std::string plot_file = dir.file("given/page.ps");
  const std::string report_file = dir.file("given/page.txt");
  format::FileWriter report(report_file);
  values.plot_mode = 0;
  EXPECT_TRUE(page.compose(m, values, results, plot_file, report, console).ok());
  EXPECT_FALSE(std::filesystem::exists(report_file)) << "the report was closed by the page";
  report.write("(A)", " the owner's last record");
  ASSERT_TRUE(report.close().ok());

  const auto records = plot_test::file_records(report_file);
  ASSERT_EQ(records.size(), 11u);  // the two residua sections, then the owner's record
  EXPECT_EQ(records.back(), " the owner's last record");
  EXPECT_EQ(plot_test::file_records(plot_file).back(), "%%EOF");
  EXPECT_FALSE(std::filesystem::exists(plot_path()));
  EXPECT_THAT(console.lines, IsEmpty());  // naming the files is the owner's part too
}

// A plot file in a folder that is not there, or a non-empty folder in the
// place of the plot file: one console line with the system's reason, and the
// report still gets its records.
TEST_F(HandPage, PlotFileThatCannotBeWrittenIsNamedAndTheReportStillGetsItsRecords) {
  struct Case {
    const char* folder;
    bool in_the_way;
    const char* why;
  };
  constexpr Case kCases[] = {{"missing", false, "No such file or directory"},
                             {"taken", true, "Is a directory"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.folder);
    console.lines.clear();
    name_files(dir.file(c.folder) + "/RT80_");
    if (c.in_the_way) std::filesystem::create_directories(plot_path() + "/inside");
    const std::string report = dir.file(std::string(c.folder) + ".txt");
    {
      format::FileWriter writer(report);
      values.plot_mode = 0;
      EXPECT_FALSE(page.compose(m, values, results, plot_path(), writer, console).ok());
      EXPECT_TRUE(writer.close().ok());
    }
    EXPECT_THAT(console.lines, ElementsAre("  File \"" + plot_path() + "\" not written: " + c.why));
    EXPECT_EQ(plot_test::file_records(report).size(), 10u);
  }
}

TEST_F(HandPage, CutsLongerThanTheDrawerTakesAreLeftOffWithOneLine) {
  values.nu = 302;
  values.nv = 2;
  values.pattern_points = 303 * 3;
  results.k_max = 303 + 151;
  auto& t = m.tables.pattern;
  for (std::size_t k = 0; k < 909; ++k) {
    t.u[k] = static_cast<float>(k % 303) / 100 - 1.51f;
    t.v[k] = static_cast<float>(k / 303) - 1;
    t.pow[k] = k == 454 ? 100.0f : 1.0f;
  }
  const auto records = compose(0);
  EXPECT_EQ(records.back(), "%%EOF");
  const auto refusals = std::count(console.lines.begin(), console.lines.end(),
                                   "  Pattern cuts of more than 301 points cannot be drawn: no "
                                   "curves drawn");
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(report_records().size(), 2u + 303 + 2 + 3);
}

// A single cut with no power at all: nothing on the page may become an
// infinite or undefined coordinate.
TEST_F(HandPage, SingleCutWithoutPowerStillGivesFiniteCoordinates) {
  values.nv = 0;
  values.pattern_points = 3;
  values.peak_power = 0;
  results.k_max = 0;
  for (int k = 0; k < 3; ++k) m.tables.pattern.pow[static_cast<std::size_t>(k)] = 0;
  compose(0);
  const std::string bytes = plot_test::file_bytes(plot_path());
  EXPECT_EQ(bytes.find('*'), std::string::npos);
  EXPECT_EQ(bytes.find("nan"), std::string::npos);
  EXPECT_EQ(bytes.find("inf"), std::string::npos);
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(std::isfinite(m.tables.pattern.res[static_cast<std::size_t>(k)]));
}

// ---------------------------------------------------------------- rendered pages

using plot_test::ghostscript_installed;
using plot_test::Image;
using plot_test::kDotsPerInch;
using plot_test::read_ppm;
using plot_test::render;

// The default antenna evaluated on a small grid (8 rays per radius, 13 x 13
// pattern points), its page composed for a plot mode.
class RenderedPage : public ::testing::Test {
 protected:
  RenderedPage() : page(console, plot_test::fixed_time) {
    auto& p = m.params;
    params::load_defaults(p);
    geometry::recompute_aperture_height(p);
    p.par(30) = 8;
    p.par(31) = 12;
    p.par(32) = 12;
    p.par(20) = 0.03;  // a feed offset, so that the residua show something
  }

  // Evaluates with the reference index, composes the page and renders it.
  Image compose_and_render(int plot_mode, double reference, const std::string& stem = "RT80_") {
    m.params.par(43) = reference;
    std::vector<std::string> notes;
    const auto evaluated = testsupport::evaluate_model(m, notes);
    EXPECT_TRUE(evaluated);
    if (!evaluated) return {};
    const params::OutputPaths paths = params::output_paths(dir.file(stem));
    {
      format::FileWriter report(paths.report);
      const output::CycleValues values = output::cycle_values(m.params, *evaluated, plot_mode);
      plot = page.compose(m, values, *evaluated, paths.plot, report, console);
      EXPECT_TRUE(report.close().ok());
    }
    const std::string image = dir.file("page.ppm");
    const auto [status, output] = render(paths.plot, image);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    return read_ppm(image);
  }

  plot_test::TempDir dir;
  format::RecordBuffer console;
  plots::PlotPage page;
  pattern::Model m;
  format::FileStatus plot;  // how the last page's file ended
};

TEST_F(RenderedPage, EveryPlotModeRendersWithAndWithoutTheLowerPanel) {
  if (!ghostscript_installed()) GTEST_SKIP() << "gs not installed";
  for (int mode : {0, 1, 100, 10, 2000, 4000, 1011, -1000}) {
    for (double reference : {2.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", reference " << reference);
      const Image img = compose_and_render(mode, reference);
      EXPECT_EQ(img.width, 306);
      EXPECT_EQ(img.height, 396);
    }
  }
}

TEST_F(RenderedPage, PanelIsPaleGreenWithCurvesResidualsAndAperture) {
  if (!ghostscript_installed()) GTEST_SKIP() << "gs not installed";
  const Image img = compose_and_render(0, 2.0);
  ASSERT_EQ(img.width, 306);
  constexpr int kSlack = 3;  // colour rounding of the device
  const auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(got[c] - want[c]) > kSlack) return false;
    }
    return true;
  };
  const std::array<int, 3> pale_green{230, 255, 230};
  const std::array<int, 3> white{255, 255, 255};
  // The upper panel spans page x 0.8..7.8 and y 4.75..10.6; its top left is
  // above every cut.
  EXPECT_TRUE(near(img.at(1.2, 10.3), pale_green));
  EXPECT_TRUE(near(img.at(2.0, 10.0), pale_green));
  EXPECT_TRUE(near(img.at(7.95, 8.0), white));  // right of the panel
  // Blue cuts inside the upper panel, left of the inset.
  const int blue = img.count(1.0, 5.0, 5.2, 10.0, [](std::array<int, 3> c) {
    return c[2] > 150 && c[0] < 150 && c[1] < 200;
  });
  EXPECT_GT(blue, 100);
  // Red residual cuts in the lower panel, below the upper one.
  const int red = img.count(1.0, 0.5, 7.5, 4.7, [](std::array<int, 3> c) {
    return c[0] > 150 && c[1] < 120 && c[2] < 120;
  });
  EXPECT_GT(red, 100);
  // Coloured ray dots in the inset, a disc of 1.2 in about (6.6, 9.25).
  const int dots = img.count(5.8, 8.45, 7.4, 10.05, [&](std::array<int, 3> c) {
    return !near(c, pale_green) && !near(c, white) && c[1] > 140;
  });
  EXPECT_GT(dots, 50);
}

// Zooms, offsets and sizes that put marks far off the page: what is drawn is
// cut to the reach of the file's fields, and every page renders.
TEST_F(RenderedPage, ExtremeZoomsOffsetsAndSizesRenderWithoutError) {
  if (!ghostscript_installed()) GTEST_SKIP() << "gs not installed";
  struct Case {
    const char* what;
    std::vector<testsupport::Setting> settings;
    int plot_mode;
  };
  const Case cases[] = {
      {"zoom 33 at 0.1", {{33, 0.1}}, 0},
      {"zoom 33 at 0.001, 34 at 1000", {{33, 0.001}, {34, 1000}}, 1},
      {"wide zoom, magnified", {{33, 1000}, {34, 0.01}}, 1011},
      {"feed far off axis", {{21, 50}, {20, -50}}, 0},
      {"dish offset far", {{1, 1000}}, 10},
      {"large dish", {{0, 3000}, {2, 2000}}, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const params::ParameterTable saved = m.params;
    for (const auto& [n, v] : c.settings) m.params.par(n) = v;
    console.lines.clear();
    compose_and_render(c.plot_mode, 2.0);
    EXPECT_TRUE(plot.ok());
    m.params = saved;
  }
}

TEST_F(RenderedPage, LongFileNameInAFolderIsWrittenAndNamed) {
  if (!ghostscript_installed()) GTEST_SKIP() << "gs not installed";
  std::filesystem::create_directory(dir.file("a_folder_of_plots"));
  const std::string stem = "a_folder_of_plots/a_rather_long_setup_name";
  compose_and_render(0, 2.0, stem);
  const std::string plot_file = dir.file(stem) + ".ps";
  EXPECT_TRUE(std::filesystem::exists(plot_file));
  // The free-format record breaks before an item that would pass column 80.
  plots::announce_files(plot_file, console);
  EXPECT_THAT(console.lines, ElementsAre("   See files  ===>  ", std::string(" ").append(plot_file),
                                         "  and .txt  (may be erased next time!!!)"));
}

// The built program, run as a user would: defaults, "g", "q".
TEST(ProgramPlotPage, GWritesAPageThatRendersAndNamesIt) {
  if (!ghostscript_installed()) GTEST_SKIP() << "gs not installed";
  plot_test::TempDir dir;
  std::ofstream(dir.file("input.txt")) << "\ng\nq\n";
  const std::string command =
      "cd '" + dir.path().string() + "' && '" + KAVREL_BINARY + "' < input.txt > output.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << plot_test::file_bytes(dir.file("output.txt"));
  EXPECT_THAT(plot_test::file_bytes(dir.file("output.txt")),
              HasSubstr("\n  See files  ===>  RT80_.ps and .txt  (may be erased next time!!!)"));
  // The default reference index 2 adds the residua sections at the report's end.
  const auto report = plot_test::file_records(dir.file("RT80_.txt"));
  ASSERT_GE(report.size(), 26u);
  EXPECT_EQ(report[report.size() - 26], " Central section (u0,v,Difference); Nv =   25");

  const auto [status, output] = render(dir.file("RT80_.ps"), dir.file("page.ppm"));
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("Error"), std::string::npos) << output;
  EXPECT_EQ(read_ppm(dir.file("page.ppm")).width, 306);
}

}  // namespace
