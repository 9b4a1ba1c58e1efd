// The file reader opens only ordinary files and holds a bounded part of any
// line, so that no name and no file makes reading hang or grow without end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "format/console.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

using FileReading = testsupport::InTemporaryDirectory;

TEST_F(FileReading, NamesThatAreNotOrdinaryFilesAreRefusedBeforeOpening) {
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);  // opening it to read would wait for a writer
  struct Case {
    const char* path;
    const char* problem;
  };
  constexpr Case kCases[] = {
      {"folder", "is not an ordinary file"},
      {"/dev/zero", "is not an ordinary file"},
      {"fifo", "is not an ordinary file"},
      {"missing.par", "cannot be opened: No such file or directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    format::FileReader file(c.path);
    EXPECT_EQ(file.problem(), c.problem);
    EXPECT_EQ(file.failure(), "the file \"" + std::string(c.path) + "\" " + c.problem);
    EXPECT_EQ(file.next(), std::nullopt);
  }
}

// Lines keep their first characters; a line beyond the longest a file may
// hold stops the reading with the line's number.
TEST_F(FileReading, LinesAreCutToWhatCountsAndAnOverlongLineStopsTheReading) {
  const std::string longest(format::FileReader::kLongestLine, 'x');
  std::ofstream("setup.par", std::ios::binary) << "0123456789ABC\r\nshort\r\n"
                                               << longest << "\n"
                                               << longest << "y\nnever read\n";
  format::FileReader file("setup.par", 10);
  EXPECT_EQ(file.next(), "0123456789");
  EXPECT_EQ(file.next(), "short");
  EXPECT_EQ(file.next(), std::string(10, 'x'));
  EXPECT_EQ(file.next(), std::nullopt);
  EXPECT_EQ(file.problem(), "has a line longer than 4096 characters (line 4)");
  EXPECT_EQ(file.next(), std::nullopt);
}

}  // namespace
