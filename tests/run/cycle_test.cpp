/*
 * Tests for run::Cycle, which repeats evaluate-then-output passes over a string console until "q",
 * and for output::cycle_values, which derives the figures an output pass prints. Each cycle test
 * fills only the run::Operations callbacks it needs with lambdas. These lambdas count calls,
 * record what they were handed, or write marker records. The test then checks the report file, the
 * "See files" line and the order of the console text. The order checked is report opened, plot
 * page added to it, report closed and named, then the PDF step. The cases cover a repeated "g", an
 * unwritten plot file and a report path blocked by a directory.
 */
#include "run/cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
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
#include "params/output_paths.h"
#include "pattern/model.h"
#include "run/operations.h"
#include "support/parameter_settings.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testsupport::InTemporaryDirectory;

// Counts overlapping matches too, because each search restarts one character after the last hit;
// "aa" occurs 3 times in "aaaa".
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every test here expects the report at "RT80_.txt" and the plot at "RT80_.ps" from this base;
// base_end is the 1-based position of the dot in the written name.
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

// "g" evaluates the pending setup and "g11" asks for plot mode 11. Both passes rewrite the report
// and name the files, but only the first one evaluates.
TEST_F(EvaluationCycle, EachGWritesTheReportAgainAndNamesBothFiles) {
  auto m = default_model();
  int evaluations = 0;
  std::vector<output::CycleValues> passes;
  run::Operations ops;
  // Only the call count matters here; p_max is set but not checked in this test.
  ops.evaluate = [&]() -> std::variant<pattern::Evaluation, core::Refusal> {
    ++evaluations;
    pattern::EvaluationResult r;
    r.p_max = -2.5;
    return pattern::Evaluation{m->params, r, {}};
  };
  ops.write_report = [&](format::RecordSink& report, const output::CycleValues& values,
                         const pattern::EvaluationResult&) {
    passes.push_back(values);
    // Writing the pass number lets the file contents show which pass wrote last and whether
    // earlier records survived.
    report.write("(A,I1)", "pass ", static_cast<int>(passes.size()));
  };
  std::istringstream in("g\ng11\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), run::Outcome::Quit);
  EXPECT_EQ(evaluations, 1);  // the second "g" finds nothing changed
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].plot_mode, 0);
  EXPECT_EQ(passes[1].plot_mode, 11);
  // Report records end in "\r\n".
  EXPECT_EQ(testsupport::file_contents("RT80_.txt"), "pass 2\r\n");  // replaced, not appended
  EXPECT_EQ(occurrences(out.str(),
                        "\n  See files  ===>  RT80_.ps and .txt  (may be erased next time!!!)"),
            2);
}

// The cycle opens the report, the plot page adds its records to it while it
// is still open, and the cycle closes it and then names both files, before
// the PDF step; every step is handed the paths of the setup's base name.
TEST_F(EvaluationCycle, ThePlotPageAddsToTheOpenReportWhichTheCycleClosesBeforeNamingIt) {
  auto m = default_model();
  // The dot of "out/dish1.ps" is at position 10, and "out/" is the 4-character prefix, so every
  // derived path keeps the directory.
  m->base.write_from(1, "out/dish1.ps");
  m->base.prefix_length = 4;
  m->base.base_end = 10;
  // The report is written inside "out", so the directory must exist first.
  fs::create_directory("out");
  run::Operations ops;
  ops.evaluate = [&m]() -> std::variant<pattern::Evaluation, core::Refusal> {
    return pattern::Evaluation{m->params, {}, {}};
  };
  ops.write_report = [](format::RecordSink& report, const output::CycleValues&,
                        const pattern::EvaluationResult&) { report.write("(A)", "report"); };
  std::string plot_path;
  ops.plot_page = [&](const std::string& path, format::RecordSink& report,
                      format::RecordSink& console, const output::CycleValues&,
                      const pattern::EvaluationResult&) {
    plot_path = path;
    report.write("(A)", "plot records");
    // The report has no file under its final name until the cycle closes it, so its absence here
    // shows the page runs while the report is open.
    EXPECT_FALSE(fs::exists("out/dish1.txt")) << "the report is still open";
    console.write("(A)", " plot page done");
    // An error number of 0 in the returned status means the plot file was written.
    return format::FileStatus{path, 0};
  };
  std::string pdf_path;
  ops.export_plot = [&](const params::OutputPaths& paths, format::RecordSink& console,
                        bool plot_written) {
    EXPECT_TRUE(plot_written);
    pdf_path = paths.pdf;
    console.write("(A)", " pdf step");
  };
  std::istringstream in("g\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), run::Outcome::Quit);
  EXPECT_EQ(plot_path, "out/dish1.ps");
  EXPECT_EQ(pdf_path, "out/dish1.pdf");
  EXPECT_EQ(testsupport::file_contents("out/dish1.txt"), "report\r\nplot records\r\n");
  // The console drops column 1 of each record, so " plot page done" shows as "plot page done".
  EXPECT_THAT(out.str(), HasSubstr("\nplot page done\n"
                                   "  See files  ===>  out/dish1.ps and .txt  (may be erased "
                                   "next time!!!)\n"
                                   "pdf step"));
}

// A plot file that was not written: the page has said why, nothing is named,
// and the PDF step is told so.
TEST_F(EvaluationCycle, APlotFileNotWrittenIsNotNamedAndThePdfStepKnowsIt) {
  auto m = default_model();
  run::Operations ops;
  ops.evaluate = [&m]() -> std::variant<pattern::Evaluation, core::Refusal> {
    return pattern::Evaluation{m->params, {}, {}};
  };
  ops.plot_page = [](const std::string& path, format::RecordSink&, format::RecordSink&,
                     const output::CycleValues&, const pattern::EvaluationResult&) {
    // A nonzero error number marks the plot file as not written, so the cycle must not name it.
    return format::FileStatus{path, ENOSPC};
  };
  bool told_written = true;
  ops.export_plot = [&](const params::OutputPaths&, format::RecordSink&, bool plot_written) {
    told_written = plot_written;
  };
  std::istringstream in("g\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), run::Outcome::Quit);
  EXPECT_FALSE(told_written);
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("See files")));
  EXPECT_TRUE(fs::exists("RT80_.txt"));  // the report is complete and in place
}

// A directory in the way of the report: the pass says so in one line, names
// no files, and the dialogue goes on with the edit kept.
TEST_F(EvaluationCycle, AReportThatCannotBeWrittenIsOneLineAndTheDialogueGoesOn) {
  auto m = default_model();
  // A directory with the report's name makes opening the report fail with the system's "Is a
  // directory" message.
  fs::create_directory("RT80_.txt");
  run::Operations ops;
  ops.evaluate = [&m]() -> std::variant<pattern::Evaluation, core::Refusal> {
    return pattern::Evaluation{m->params, {}, {}};
  };
  ops.write_report = [](format::RecordSink& report, const output::CycleValues&,
                        const pattern::EvaluationResult&) { report.write("(A)", "report"); };
  // Sets parameter 22, runs a pass that fails, then displays 22 to show the dialogue kept reading
  // after the failure.
  std::istringstream in("22 0.05\ng\n22\nq\n");
  std::ostringstream out;
  format::Console console(in, out);
  run::Cycle cycle(*m, console, ops);

  EXPECT_EQ(cycle.run(), run::Outcome::Quit);
  EXPECT_THAT(out.str(), HasSubstr("\n File \"RT80_.txt\" not written: Is a directory\n"));
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("See files")));
  EXPECT_EQ(m->params.par(22), 0.05);
  EXPECT_TRUE(fs::is_directory("RT80_.txt"));
  // The temporary directory holds only the blocking directory, so the failed write left no file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);  // no partial file left
}

TEST(CycleValues, TheOutputPassDerivesFromTheTableAndThePeak) {
  auto m = default_model();
  pattern::EvaluationResult r;
  r.p_max = -2.5;
  // The argument 10 is the plot mode, passed straight through to v.plot_mode.
  const output::CycleValues v = output::cycle_values(m->params, r, 10);
  constexpr double kThreeDecimals = 5e-4;  // the report prints the frequency to 0.001
  EXPECT_NEAR(v.frequency, 4.997, kThreeDecimals);
  EXPECT_NEAR(v.bins_code, 25.025, 1e-12);
  // nu and nv are the magnitudes of parameters 31 and 32, since 32 was set to -24.
  EXPECT_EQ(v.nu, 24);
  EXPECT_EQ(v.nv, 24);
  // 625 = 25 × 25, one point more than 24 on each axis.
  EXPECT_EQ(v.pattern_points, 625);
  EXPECT_EQ(v.plot_mode, 10);
  // The peak power is the negated p_max: -(-2.5) = 2.5.
  EXPECT_EQ(v.peak_power, 2.5);
  // 10 (63/90 + 90/252) and -20 log10(0.99).
  EXPECT_NEAR(v.rim_distance, 10.571428571428571, 1e-12);
  EXPECT_NEAR(v.free_space_taper, 0.087296108049, 1e-11);
}

}  // namespace
