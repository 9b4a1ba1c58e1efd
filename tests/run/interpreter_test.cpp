#include "run/interpreter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/errors.h"
#include "format/console.h"
#include "params/parameter_table.h"
#include "run/operations.h"
#include "support/parameter_settings.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Parameters 30 to 34, the ray settings, from this index on.
constexpr int kRaysIndex = params::ParamNo(30).index();

struct OptimizeCall {
  params::ParamNo vary;
  params::ParamNo minimise;
  double step;
  std::array<double, 5> rays;  // parameters 30 to 34 during the call
};

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr const char* kRefusal = "  Refused by the stand-in";

// A dialogue over a string console with a stand-in evaluation: a function of
// the parameter table that writes the computed entries the commands read.
class Dialogue {
 public:
  Dialogue() {
    const testsupport::Setting initial[] = {
        {0, 80},    {1, 10},   {2, 63},   {3, 10},    {10, 0.1},  {11, 0.2},
        {12, 0.3},  {13, 0.4}, {14, 0.5}, {20, 0.01}, {22, 0.02}, {23, 0.03},
        {24, 0.04}, {30, 20},  {31, 24},  {32, 24},   {33, 2.5},  {34, 2.5},
        {40, 0.06}, {41, 12},  {50, 5.5}, {51, -5.5}, {114, 0.99}};
    for (auto [n, v] : initial) p.par(n) = v;
    ops.evaluate = [this]() -> std::variant<pattern::Evaluation, core::Refusal> {
      ++evaluations;
      rays_at_evaluation = p.par(30);
      if (refuse) return core::Refusal{std::string(" ") + kRefusal};  // the record shows kRefusal
      p.par(120) = 2 * p.par(20);
      p.par(121) = -p.par(20);
      p.par(142) = 5 * p.par(20) + 1;
      p.par(140) = 3 + 10 * (p.par(22) - 0.37) * (p.par(22) - 0.37);
      p.par(141) = 0.25;
      p.par(144) = 1.5;
      p.par(130) = 0.125;
      pattern::EvaluationResult r;
      r.ray_count = 1000 + evaluations;
      return pattern::Evaluation{p, r, {}};
    };
    ops.optimize = [this](const optimise::TrialEvaluation& evaluate, params::ParameterTable& table,
                          params::ParamNo vary, params::ParamNo minimise, double step) {
      OptimizeCall call{vary, minimise, step, {}};
      for (int c = 0; c < 5; ++c) call.rays[static_cast<std::size_t>(c)] = table[kRaysIndex + c];
      optimizations.push_back(call);
      table.par(vary) = 0.37;
      evaluate();
      return optimise::Minimisation{};
    };
    ops.subshape = [this](int diameters, format::RecordSink&) { subshapes.push_back(diameters); };
    ops.outputarr = [this](int code, int rays, int points, format::RecordSink&) {
      data_files.push_back({code, rays, points});
    };
    ops.formulae = [this](format::RecordSink&) { ++approximations; };
    initial_table = p;
  }

  // Runs READPAR on the given lines; returns its outcome.
  run::Outcome talk(const std::string& lines) {
    in.str(lines);
    in.clear();
    out.str("");
    return interpreter.READPAR(plot_mode, results);
  }

  params::ParameterTable p;
  params::ParameterTable initial_table;
  params::BaseName base;
  std::istringstream in;
  std::ostringstream out;
  format::Console console{in, out};
  run::Operations ops;
  run::Interpreter interpreter{p, base, console, ops};
  int plot_mode = -1;
  pattern::EvaluationResult results;

  int evaluations = 0;
  bool refuse = false;
  double rays_at_evaluation = 0;
  std::vector<OptimizeCall> optimizations;
  std::vector<int> subshapes;
  std::vector<std::array<int, 3>> data_files;
  int approximations = 0;
};

struct EditCase {
  std::string lines;
  std::string shows;  // console text that must appear
  std::vector<testsupport::Setting> table;
  int counter;
};

// Expected texts are derived from the prompt layout (A,I3.2,F9.3,A), the
// single display layout (A,I4.2,A,1P,G13.6,A) and the check layouts (A,I4,A)
// and (A,I3,A); the console drops column 1 of every record.
const std::vector<EditCase> kEditCases = {
    {"21 .7504\n", "(e.g. 21    0.750): ", {{21, 0.7504}}, 1},
    {"21 .7504\n21\n", "Parameter No  21: 0.750400     lateral offset of feed along y", {}, 1},
    {"21 .7504\n21,\n", "Parameter No  21: 0.750400    ", {}, 1},
    {"21/" + std::string(76, 'x') + "\n", "No spaces?!: \"", {{21, 0}}, 0},
    {"520,5.,.75 3 -.2,+.1\n",
     "(e.g. 20    5.000): ",
     {{20, 5}, {21, 0.75}, {22, 3}, {23, -0.2}, {24, 0.1}},
     1},
    {"423 1 2 3 4\n", "(e.g. 23    1.000): ", {{23, 1}, {24, 2}, {30, 3}, {31, 4}, {32, 24}}, 1},
    {"845 1 2 3 4 5\n", "(e.g. 45", {{50, 1}, {51, 2}, {52, 3}, {53, 4}, {54, 5}}, 1},
    {"120 9\n", "\n Parameter No 120 is computed; nothing changed.", {{120, 0.02}}, 0},
    {"160 1 2\n", "\n No settable parameter from No 60 on; nothing changed.", {{60, 0}}, 0},
    // Numbers that name no parameter, which the index rule would map onto
    // another entry (25 onto 30, 99 onto 104).
    {"25 1\n",
     "\n There is no parameter No 25 (row 0 to 15, column 0 to 4); nothing changed.",
     {{30, 20}},
     0},
    {"99\n", "There is no parameter No 99 (", {}, 0},
    {"p 25\n", "There is no parameter No 25 (", {{30, 20}}, 0},
    // A tab separates like a blank; blanks after the 80th column do not count.
    {"21\t.9\n", "(e.g. 21    0.900): ", {{21, 0.9}}, 1},
    {"21 .9" + std::string(90, ' ') + "\n", "(e.g. 21    0.900): ", {{21, 0.9}}, 1},
    // A longer line is refused whole, never cut to 80 columns and then read.
    {"22 1." + std::string(75, '0') + "e-3\n",
     "\n Line ignored: a line of 83 columns is longer than the 80 read.",
     {{22, 0.02}},
     0},
    {"-31,140\n",
     "\n Parameters 30 to 34 cannot be varied: the minimisation sets its own rays.",
     {},
     0},
    {"c\n",
     "SETTABLE",
     {{10, 0}, {14, 0}, {20, 0}, {22, 0}, {24, 0}, {0, 80}, {4, 0}, {30, 20}, {50, 5.5}},
     1},
    {"21 1\n21 2\n", "(e.g. 21    2.000): ", {{21, 2}}, 2},
    {"-21\n", "The number -21 is incorrect!  Try again.", {}, 0},
    {"-45,140\n", "The number  45 is incorrect!  Try again.", {}, 0},
    {"-17,140\n", "The number  17 is incorrect!  Try again.", {}, 0},
    {"-21,145\n", "The Nm(2)145 is incorrect!  Try again.", {}, 0},
    {"-21,170\n", "The Nm(2)170 is incorrect!  Try again.", {}, 0},
    {"-21,50\n", "The Nm(2) 50 is incorrect!  Try again.", {}, 0},
};

TEST(CommandInterpreter, EditsDisplaysAndChecksFollowTheCommandForms) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.lines);
    Dialogue d;
    ASSERT_EQ(d.talk(c.lines + "q\n"), run::Outcome::Quit);
    EXPECT_THAT(d.out.str(), HasSubstr(c.shows));
    for (auto [n, v] : c.table) EXPECT_EQ(d.p.par(n), v) << "parameter " << n;
    EXPECT_EQ(d.interpreter.change_counter(), c.counter);
    EXPECT_TRUE(d.optimizations.empty());
  }
}

// Lines the dialogue cannot read are refused whole: nothing is stored, the
// counter stays, one line says why, and the same prompt comes again without
// a new display.
TEST(CommandInterpreter, UnreadableLinesAreRefusedWholeAndThePromptRepeats) {
  const char* kUnreadable[] = {"x",        "21abc", "Q",    "520,1,2", "423 1 2 3", "-21, 140",
                               "-21  140", "p",     "p20",  "p x",     "g x",       "g 1.5",
                               " g",       "$ abc", "m 1x", "21 abc",  ",5",        "21 ,"};
  for (const char* line : kUnreadable) {
    SCOPED_TRACE(line);
    Dialogue d;
    ASSERT_EQ(d.talk(std::string(line) + "\nq\n"), run::Outcome::Quit);
    const std::string shown = d.out.str();
    EXPECT_THAT(shown, HasSubstr("\n Line ignored: "));
    EXPECT_EQ(occurrences(shown, "Line ignored"), 1);
    EXPECT_EQ(occurrences(shown, "(e.g. 40    0.060): "), 2);
    EXPECT_EQ(occurrences(shown, "SETTABLE"), 1);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(d.p[i], d.initial_table[i]) << "index " << i;
    EXPECT_EQ(d.interpreter.change_counter(), 0);
    EXPECT_EQ(d.interpreter.minimisation_step(), 0);
    EXPECT_EQ(d.evaluations, 1);
    EXPECT_TRUE(d.optimizations.empty() && d.subshapes.empty() && d.data_files.empty());
  }
}

TEST(CommandInterpreter, MinusZeroVariesParameterZero) {
  Dialogue d;
  d.talk("-0,140\nq\n");
  ASSERT_EQ(d.optimizations.size(), 1u);
  EXPECT_EQ(d.optimizations[0].vary, params::ParamNo(0));
  EXPECT_EQ(d.optimizations[0].minimise, params::ParamNo(140));
  EXPECT_EQ(d.p.par(0), 0.37);  // not set to 140
}

TEST(CommandInterpreter, BytesThatAreNotPrintableAreShownEscaped) {
  // The console breaks the refusal line after 80 columns: look for the escapes alone.
  const std::pair<const char*, const char*> kLines[] = {{"21\x1b[2J", "21\\x1B"},
                                                        {"x\x07\x9b", "x\\x07"}};
  for (auto [line, escaped] : kLines) {
    SCOPED_TRACE(escaped);
    Dialogue d;
    d.talk(std::string(line) + "\nq\n");
    const std::string shown = d.out.str();
    EXPECT_THAT(shown, HasSubstr(escaped));
    for (char c : {'\x1b', '\x07', '\x9b'}) EXPECT_EQ(shown.find(c), std::string::npos);
  }
}

TEST(CommandInterpreter, PointingOutsideTheTableChangesNothing) {
  for (const char* line : {"p 155", "p 200", "p -1", "p 99999"}) {
    SCOPED_TRACE(line);
    Dialogue d;
    d.talk("21 1\n" + std::string(line) + "\nq\n");
    EXPECT_THAT(d.out.str(), HasSubstr("There is no parameter No "));
    EXPECT_EQ(d.interpreter.last_edited_number(), 21);
    EXPECT_EQ(d.interpreter.change_counter(), 1);
    EXPECT_EQ(d.evaluations, 1);
  }
}

TEST(CommandInterpreter, EntryEvaluatesOnceAndShowsBothBlocks) {
  Dialogue d;
  d.talk("q\n");
  EXPECT_EQ(d.evaluations, 1);
  EXPECT_EQ(d.interpreter.change_counter(), 0);
  EXPECT_EQ(occurrences(d.out.str(), "COMPUTED"), 1);
  EXPECT_THAT(d.out.str(), HasSubstr("\n Press ?,ENTER,g,$,c,m,o,a,p #i, or #i value (e.g. 40"
                                     "    0.060): "));
}

TEST(CommandInterpreter, BlankLinesEvaluateWhileChangesArePending) {
  Dialogue d;
  d.talk("\nq\n");
  EXPECT_EQ(d.evaluations, 1);
  Dialogue e;
  e.talk("\n21 1\n\n\nq\n");
  EXPECT_EQ(e.evaluations, 3);  // entry and the two blank lines after the edit
  EXPECT_EQ(e.interpreter.change_counter(), 1);
  EXPECT_EQ(occurrences(e.out.str(), "COMPUTED"), 4);
}

TEST(CommandInterpreter, TheEndOfTheConsoleInputEndsTheDialogueAndSaysWhere) {
  Dialogue d;
  EXPECT_EQ(d.talk("21 1\n"), run::Outcome::InputEnded);
  EXPECT_EQ(d.interpreter.input_end(), "the console input ended at the command prompt");

  // Ended in the feed-array dialogue before an evaluation: nothing is
  // evaluated or shown after it, whichever command asked.
  for (const char* typed : {"21 1\n\n", "21 1\np 20\n", "21 1\ng\n"}) {
    SCOPED_TRACE(typed);
    Dialogue f;
    f.talk("q\n");  // the entry evaluation, before the feed array is due
    const int evaluations = f.evaluations;
    f.ops.feed_dialogue = [] { return rays::FeedDialogueEnd::InputEnded; };
    EXPECT_EQ(f.talk(typed), run::Outcome::InputEnded);
    EXPECT_EQ(f.interpreter.input_end(), "end of console input");
    EXPECT_EQ(f.evaluations, evaluations);
    EXPECT_THAT(f.out.str(), Not(HasSubstr("COMPUTED")));
    EXPECT_EQ(occurrences(f.out.str(), "Press ?"), 2);  // the edit's prompt and the command's
  }
}

TEST(CommandInterpreter, GReturnsThePlotModeAfterEvaluatingPendingChanges) {
  const std::pair<const char*, int> kModes[] = {{"g", 0}, {"g11", 11}, {"g 11", 11}, {"g,", -1}};
  for (auto [line, mode] : kModes) {
    SCOPED_TRACE(line);
    Dialogue d;
    ASSERT_EQ(d.talk("21 1\n" + std::string(line) + "\n"), run::Outcome::Output);
    EXPECT_EQ(d.plot_mode, mode);
    EXPECT_EQ(d.evaluations, 2);
    EXPECT_EQ(d.interpreter.change_counter(), 0);
    EXPECT_EQ(d.results.ray_count, 1002);
    // The next call finds nothing to evaluate and shows only the settable block.
    ASSERT_EQ(d.talk("g\n"), run::Outcome::Output);
    EXPECT_EQ(d.evaluations, 2);
    EXPECT_EQ(occurrences(d.out.str(), "SETTABLE"), 1);
    EXPECT_EQ(occurrences(d.out.str(), "COMPUTED"), 0);
  }
}

// After a refused evaluation the computed rows belong to an older design:
// they are not shown, and every command that would show or write results
// answers with the evaluation's refusal line instead.
TEST(CommandInterpreter, AfterARefusedEvaluationResultCommandsRepeatTheRefusal) {
  for (const char* line : {"", "a", "m 5", "$ 111", "p 20", "o", "-21,140", "g"}) {
    SCOPED_TRACE(line);
    Dialogue d;
    d.refuse = true;
    ASSERT_EQ(d.talk(std::string(line) + "\nq\n"), run::Outcome::Quit);
    const std::string shown = d.out.str();
    EXPECT_EQ(occurrences(shown, "COMPUTED"), 0);
    EXPECT_EQ(occurrences(shown, kRefusal), d.evaluations);
    EXPECT_EQ(d.evaluations, 2);  // at entry and for the command
    EXPECT_EQ(d.approximations, 0);
    EXPECT_TRUE(d.optimizations.empty() && d.subshapes.empty() && d.data_files.empty());
    EXPECT_THAT(shown, Not(HasSubstr("Pointing errors")));
    EXPECT_THAT(shown, Not(HasSubstr("Minimized")));
    EXPECT_EQ(d.interpreter.change_counter(), 1);
    EXPECT_EQ(d.p.par(20), 0.01);

    d.refuse = false;  // the next command evaluates again and goes on
    ASSERT_EQ(d.talk("a\nq\n"), run::Outcome::Quit);
    EXPECT_EQ(d.evaluations, 3);
    EXPECT_EQ(d.approximations, 1);
  }
}

// A design whose subreflector reaches past the dish's upper rim (03 beyond
// 01 + 00 = 90) cannot be realised: the commands that do not evaluate say so
// instead of showing the geometry of the last design.
TEST(CommandInterpreter, AnUnrealisableDesignIsRefusedByCommandsThatDoNotEvaluate) {
  Dialogue d;
  ASSERT_EQ(d.talk("03 100\na\nm 5\n$ 111\nq\n"), run::Outcome::Quit);
  EXPECT_EQ(occurrences(d.out.str(), "Design cannot be realised: check parameters 00 to 04 ("), 3);
  EXPECT_EQ(d.approximations, 0);
  EXPECT_TRUE(d.subshapes.empty() && d.data_files.empty());
  EXPECT_EQ(d.evaluations, 1);
}

TEST(CommandInterpreter, PointingRatesComeFromTwoEvaluationsAndLeaveNothingPending) {
  Dialogue d;
  d.talk("21 1\np 20\nq\n");
  // The stand-in's rates are 2 and -1 per unit (60 times that in the record)
  // and 5 for parameter 142, under (A,F7.1,''' &',F7.1,A,F6.2,A).
  EXPECT_THAT(d.out.str(),
              HasSubstr("\n Pointing errors per m or deg in u (elev) & v; dEff:  120.0' &  -60.0';"
                        "  5.00%"));
  EXPECT_EQ(d.evaluations, 3);
  EXPECT_EQ(d.p.par(20), 0.01);  // restored exactly
  EXPECT_EQ(d.p.par(21), 1);
  EXPECT_EQ(d.interpreter.change_counter(), 0);
  EXPECT_EQ(d.interpreter.last_edited_number(), 20);
}

TEST(CommandInterpreter, MinimisationUsesTheOptimisationRaysAndKeepsTheStep) {
  Dialogue d;
  d.talk("-21,140\n-21,140,0.05\n-22,141 0.25\n-23,144\nq\n");
  ASSERT_EQ(d.optimizations.size(), 4u);
  const std::array<double, 5> kRays = {45, -14, -14, 1.2, 1.2};
  struct Walk {
    params::ParamNo vary, minimise;
  };
  const Walk kWalks[] = {{21, 140}, {21, 140}, {22, 141}, {23, 144}};
  const double kSteps[] = {0, 0.05, 0.25, 0.25};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.optimizations[i].vary, kWalks[i].vary);
    EXPECT_EQ(d.optimizations[i].minimise, kWalks[i].minimise);
    EXPECT_EQ(d.optimizations[i].step, kSteps[i]);
    EXPECT_EQ(d.optimizations[i].rays, kRays);
  }
  // The first ran with nothing pending; the later ones evaluated first, with
  // the optimisation rays; the stand-in evaluates once inside every walk.
  EXPECT_EQ(d.evaluations, 1 + 1 + 3 * 2);
  EXPECT_EQ(d.rays_at_evaluation, 45);
  for (int c = kRaysIndex; c < kRaysIndex + 5; ++c) EXPECT_EQ(d.p[c], d.initial_table[c]);
  EXPECT_EQ(d.interpreter.change_counter(), 4);
  EXPECT_EQ(d.interpreter.minimisation_step(), 0.25);
  EXPECT_EQ(d.interpreter.current_number(), 0);  // the last edited number
  EXPECT_EQ(d.p.par(23), 0.37);
}

TEST(CommandInterpreter, OffsetOptimisationWalksTheFeedAndReportsTheLosses) {
  Dialogue d;
  d.talk("o\nq\n");
  ASSERT_EQ(d.optimizations.size(), 2u);  // parameter 21 is 0, so no third walk
  EXPECT_EQ(d.optimizations[0].vary, params::ParamNo(22));
  EXPECT_EQ(d.optimizations[0].minimise, params::ParamNo(140));
  EXPECT_EQ(d.optimizations[1].vary, params::ParamNo(23));
  EXPECT_EQ(d.optimizations[1].minimise, params::ParamNo(144));
  // (2(A,F6.3,3F7.3,F6.3)) with 140, 141, 142, 144, 130 of the last evaluation.
  EXPECT_THAT(d.out.str(), HasSubstr("\n Minimized Aber,Sp,A&S,Tot[%], and Sq[deg]:  3.000  0.250"
                                     "  1.050  1.500 0.125"));
  EXPECT_EQ(d.p.par(22), 0.37);
  EXPECT_EQ(d.p.par(23), 0.37);
  for (int c = kRaysIndex; c < kRaysIndex + 5; ++c) EXPECT_EQ(d.p[c], d.initial_table[c]);
  EXPECT_EQ(d.interpreter.change_counter(), 1);
  EXPECT_EQ(occurrences(d.out.str(), "SETTABLE"), 2);

  Dialogue both;
  both.p.par(21) = 0.5;
  both.talk("o\nq\n");
  ASSERT_EQ(both.optimizations.size(), 3u);
  EXPECT_EQ(both.optimizations[2].vary, params::ParamNo(24));
}

TEST(CommandInterpreter, SubreflectorViewTakesItsDiametersFromColumnsTwoToFive) {
  const std::pair<const char*, int> kViews[] = {
      {"m 11", 11}, {"m 101", 101}, {"m11", 5}, {"m", 5}, {"m    11", 0}};
  for (auto [line, diameters] : kViews) {
    SCOPED_TRACE(line);
    Dialogue d;
    d.talk(std::string(line) + "\nq\n");
    ASSERT_EQ(d.subshapes.size(), 1u);
    EXPECT_EQ(d.subshapes[0], diameters);
    const bool usage = std::string(line) == "m11" || std::string(line) == "m";
    EXPECT_EQ(occurrences(d.out.str(),
                          "\n For subr. shape use \"m Nd\", where Nd [5] is number of "
                          "diameters (3 to 101)."),
              usage ? 1 : 0);
    EXPECT_EQ(occurrences(d.out.str(), "COMPUTED"), 2);
  }
}

TEST(CommandInterpreter, DataFilesReceiveTheCodeRayCountAndPatternPoints) {
  Dialogue d;
  d.talk("$ 110\n$1\nq\n");
  ASSERT_EQ(d.data_files.size(), 2u);
  EXPECT_EQ(d.data_files[0], (std::array<int, 3>{110, 1001, 625}));
  EXPECT_EQ(d.data_files[1][0], 1);
  EXPECT_EQ(d.interpreter.change_counter(), 0);
}

TEST(CommandInterpreter, HelpApproximationsAndMissingOperations) {
  Dialogue d;
  d.talk("?\nh\na\nq\n");
  EXPECT_EQ(
      occurrences(d.out.str(), "\nRemark: X_min (No=01) is X-coordinate of the point on dish edge"),
      2);
  EXPECT_EQ(occurrences(d.out.str(), "\"?\" or \"h\" print this help."), 2);
  EXPECT_EQ(d.approximations, 1);

  Dialogue bare;
  bare.ops = run::Operations{};
  bare.talk("a\no\nm 7\n$ 1\n-21,140\nq\n");
  for (const char* what :
       {"approximations", "minimisation", "subreflector view", "data files", "evaluation"}) {
    EXPECT_THAT(bare.out.str(), HasSubstr(std::string("\n (") + what + " not available yet)"));
  }
}

}  // namespace
