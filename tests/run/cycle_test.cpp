#include "run/cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "format/console.h"
#include "output/report.h"
#include "pattern/model.h"
#include "run/operations.h"
#include "support/parameter_settings.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testsupport::InTemporaryDirectory;

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::unique_ptr<pattern::Model> default_model() {
  auto m = std::make_unique<pattern::Model>();
  const testsupport::Setting initial[] = {{0, 80},  {1, 10},   {2, 63},    {3, 10},    {30, 20},
                                          {31, 24}, {32, -24}, {40, 0.06}, {114, 0.99}};
  for (auto [n, v] : initial) m->params.par(n) = v;
  m->base.write_from(1, "RT80_.ps");
  m->base.label_length = 5;
  m->base.base_end = 6;
  return m;
}

using EvaluationCycle = InTemporaryDirectory;

TEST_F(EvaluationCycle, EachGWritesTheReportAgainAndNamesBothFiles) {
  auto m = default_model();
  int evaluations = 0;
  std::vector<output::CycleValues> passes;
  run::Operations ops;
  ops.evaluate = [&]() -> std::variant<pattern::Evaluation, core::Refusal> {
    ++evaluations;
    pattern::EvaluationResult r;
    r.p_max = -2.5;
    return pattern::Evaluation{m->params, r, {}};
  };
  ops.write_report = [&](format::RecordSink& report, output::CycleValues& values,
                         const pattern::EvaluationResult&) {
    passes.push_back(values);
    report.write("(A,I1)", "pass ", static_cast<int>(passes.size()));
  };
  std::istringstream in("g\ng11\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), 0);
  EXPECT_EQ(evaluations, 1);  // the second "g" finds nothing changed
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].plot_mode, 0);
  EXPECT_EQ(passes[1].plot_mode, 11);
  EXPECT_EQ(testsupport::file_contents("RT80_.txt"), "pass 2\r\n");  // replaced, not appended
  EXPECT_EQ(occurrences(out.str(),
                        "\n  See files  ===>  RT80_.ps and .txt  (may be erased next time!!!)"),
            2);
}

TEST_F(EvaluationCycle, ThePlotPageReceivesTheOpenReportAndClosesIt) {
  auto m = default_model();
  run::Operations ops;
  ops.evaluate = [&m]() -> std::variant<pattern::Evaluation, core::Refusal> {
    return pattern::Evaluation{m->params, {}, {}};
  };
  ops.write_report = [](format::RecordSink& report, output::CycleValues& values,
                        const pattern::EvaluationResult&) {
    report.write("(A)", "report");
    values.aperture_centre = 50;
  };
  double centre_seen = 0;
  ops.plot_page = [&](format::FileWriter& report, format::RecordSink& console,
                      const output::CycleValues& values, const pattern::EvaluationResult&) {
    centre_seen = values.aperture_centre;
    report.write("(A)", "plot records");
    EXPECT_TRUE(report.close().ok());
    console.write("(A)", " plot page done");
    return true;
  };
  std::istringstream in("g\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), 0);
  EXPECT_EQ(centre_seen, 50);
  EXPECT_EQ(testsupport::file_contents("RT80_.txt"), "report\r\nplot records\r\n");
  EXPECT_THAT(out.str(), HasSubstr("\nplot page done"));
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("See files")));
}

// A directory in the way of the report: the pass says so in one line, names
// no files, and the dialogue goes on with the edit kept.
TEST_F(EvaluationCycle, AReportThatCannotBeWrittenIsOneLineAndTheDialogueGoesOn) {
  auto m = default_model();
  fs::create_directory("RT80_.txt");
  run::Operations ops;
  ops.evaluate = [&m]() -> std::variant<pattern::Evaluation, core::Refusal> {
    return pattern::Evaluation{m->params, {}, {}};
  };
  ops.write_report = [](format::RecordSink& report, output::CycleValues&,
                        const pattern::EvaluationResult&) { report.write("(A)", "report"); };
  std::istringstream in("22 0.05\ng\n22\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), 0);
  EXPECT_THAT(out.str(), HasSubstr("\n File \"RT80_.txt\" not written: Is a directory\n"));
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("See files")));
  EXPECT_EQ(m->params.par(22), 0.05);
  EXPECT_TRUE(fs::is_directory("RT80_.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);  // no partial file left
}

TEST(CycleValues, TheOutputPassDerivesFromTheTableAndThePeak) {
  auto m = default_model();
  pattern::EvaluationResult r;
  r.p_max = -2.5;
  const output::CycleValues v = output::cycle_values(m->params, r, 10);
  constexpr double kThreeDecimals = 5e-4;  // the report prints the frequency to 0.001
  EXPECT_NEAR(v.frequency, 4.997, kThreeDecimals);
  EXPECT_NEAR(v.bins_code, 25.025, 1e-12);
  EXPECT_EQ(v.nu, 24);
  EXPECT_EQ(v.nv, 24);
  EXPECT_EQ(v.pattern_points, 625);
  EXPECT_EQ(v.plot_mode, 10);
  EXPECT_EQ(v.peak_power, 2.5);
  // 10 (63/90 + 90/252) and -20 log10(0.99).
  EXPECT_NEAR(v.rim_distance, 10.571428571428571, 1e-12);
  EXPECT_NEAR(v.free_space_taper, 0.087296108049, 1e-11);
}

}  // namespace
