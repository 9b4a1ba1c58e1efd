// The example setups that ship with the program: each is read as a setup
// file (not replaced by the defaults), holds the design it describes, and
// evaluates to finite figures that the design implies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/program.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A parameter shown by the single display, and the range its value must lie in.
struct Expected {
  int number;
  double low;
  double high;
};

struct Example {
  const char* name;
  std::vector<Expected> values;
};

// Values read from the file are shown with 6 significant digits.
constexpr double kShown = 5e-6;
Expected exactly(int number, double value) { return {number, value - kShown, value + kShown}; }

// Beam deviation of a laterally displaced feed: about the offset over the
// effective focal length (parameter 103), here 0.75 m / 539.9 m = 0.0796 deg,
// slightly less by the beam deviation factor.
constexpr double kOffset80Deviation = 0.75 / 539.894 * 180 / 3.1415926535898;

const Example kExamples[] = {
    {"offset80",
     {exactly(0, 80),
      exactly(1, 10),
      exactly(2, 63),
      exactly(3, 10),
      exactly(21, 0.75),
      exactly(40, 0.06),
      exactly(44, 1),
      // Beam deviation along v, and a small aberration loss.
      {121, -kOffset80Deviation, -0.95 * kOffset80Deviation},
      {140, 1e-4, 0.1}}},
    // Symmetric and without offsets: on axis, no aberration, no decentering.
    {"sym32",
     {exactly(0, 32), exactly(1, -16), exactly(2, 11.2), exactly(3, 1.6), exactly(4, 0),
      exactly(40, 0.013), exactly(120, 0), exactly(121, 0), exactly(140, 0), exactly(143, 0)}},
    // The user's rotation centre (pivot -1) comes from the line after the rows.
    {"offset12",
     {exactly(0, 12),
      exactly(1, 0.5),
      exactly(2, 4.8),
      exactly(3, 0.9),
      exactly(4, 0.3),
      exactly(14, 0.5),
      exactly(40, 0.01),
      exactly(44, -1),
      exactly(50, 0.425),
      exactly(51, -0.17),
      {130, 1e-3, 0.2}}},
};

// The values that the single display showed, by parameter number.
std::map<int, double> shown_values(const std::string& console) {
  std::map<int, double> values;
  std::istringstream lines(console);
  const std::string key = "Parameter No";
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(key);
    if (at == std::string::npos) continue;
    const auto colon = line.find(':', at);
    values[std::stoi(line.substr(at + key.size(), colon))] = std::stod(line.substr(colon + 1));
  }
  return values;
}

class ExampleSetups : public testsupport::InTemporaryDirectory {};

TEST_F(ExampleSetups, EachIsReadAndEvaluatesToWhatItsDesignImplies) {
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const std::string file = std::string(example.name) + ".par";
    fs::copy_file(fs::path(KAVREL_SOURCE_DIR) / "examples" / file, file);

    std::string typed = "\n";
    for (const Expected& e : example.values) typed += std::to_string(e.number) + "\n";
    typed += "g\nq\n";
    std::istringstream in(typed);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run::run_program("./" + file, in, out, err), 0) << err.str();

    EXPECT_THAT(out.str(), Not(HasSubstr("Failed par reading")));
    EXPECT_THAT(out.str(), Not(HasSubstr("Defaults assumed")));
    const std::map<int, double> values = shown_values(out.str());
    for (const Expected& e : example.values) {
      SCOPED_TRACE(e.number);
      ASSERT_TRUE(values.contains(e.number));
      const double v = values.at(e.number);
      EXPECT_TRUE(v >= e.low && v <= e.high) << v << " not in [" << e.low << ", " << e.high << "]";
    }
    const std::string report = testsupport::file_contents(std::string(example.name) + ".txt");
    EXPECT_THAT(report, Not(HasSubstr("NaN")));
    EXPECT_THAT(report, Not(HasSubstr("Inf")));
    EXPECT_TRUE(fs::exists(std::string(example.name) + ".ps"));
  }
}

}  // namespace
