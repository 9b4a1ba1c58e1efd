// A long scripted session whose whole console output and files must stay
// byte for byte what the program wrote when the golden copies were taken:
// edits, evaluations, a refused evaluation, a feed array defined, edited and
// defined again, the minimisation, "o", "p", "a", "m", "g", "$" and "$ 111".
// The golden copies show only that nothing changed, never that it was right.
//
// After a deliberate change of the output, run this test once with
// KAVREL_WRITE_GOLDEN=1 in the environment to take new copies, and review
// their difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run/program.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KAVREL_SOURCE_DIR) / "tests/run/golden_session";

// The files the session leaves behind, compared after the console output.
constexpr const char* kFiles[] = {"RT80_.txt", "RT80_.ps",  "RT80_.dat",
                                  "RT80_.pat", "RT80_.res", "working$.par"};

// The plot file's creation date is the only text that differs between runs.
std::string without_creation_date(std::string text) {
  const std::string key = "%%CreationDate: ";
  const std::size_t at = text.find(key);
  if (at != std::string::npos) {
    const std::size_t end = text.find('\n', at);
    text.replace(at + key.size(), end - at - key.size(), "(date)\r");
  }
  return text;
}

std::string written(const fs::path& path) {
  return without_creation_date(testsupport::file_contents(path));
}

void write_golden(const fs::path& name, const std::string& text) {
  std::ofstream(kGolden / name, std::ios::binary) << text;
}

class GoldenSession : public testsupport::InTemporaryDirectory {};

TEST_F(GoldenSession, ALongSessionWritesTheSameConsoleOutputAndFiles) {
  std::istringstream in(testsupport::file_contents(kGolden / "input.txt"));
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run::run_program("", in, out, err), 0) << err.str();

  if (std::getenv("KAVREL_WRITE_GOLDEN") != nullptr) {
    write_golden("console.txt", out.str());
    for (const char* name : kFiles) write_golden(name, written(name));
    GTEST_SKIP() << "golden copies written to " << kGolden;
  }
  EXPECT_EQ(out.str(), testsupport::file_contents(kGolden / "console.txt"));
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(name));
    EXPECT_EQ(written(name), testsupport::file_contents(kGolden / name));
  }
}

}  // namespace
