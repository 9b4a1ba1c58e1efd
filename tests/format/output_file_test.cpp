// Output files are complete or untouched: a failure at any point leaves the
// old file as it was, no partial file beside it, and a status that names the
// file and gives the system's reason.
#include "format/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "format/console.h"
#include "support/file_size_limit.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::file_contents;

using OutputFiles = testsupport::InTemporaryDirectory;

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Two records of 60 characters, each ending CR LF.
format::FileStatus write_two_records(const std::string& path) {
  format::FileWriter file(path);
  file.record(std::string(60, 'a'));
  file.record(std::string(60, 'b'));
  return file.close();
}

TEST_F(OutputFiles, ACompleteFileReplacesTheOldOneAndALinkStaysALink) {
  std::ofstream("report.txt") << "old";
  fs::create_symlink("report.txt", "link.txt");
  ASSERT_TRUE(write_two_records("link.txt").ok());
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(file_contents("report.txt"),
            std::string(60, 'a') + "\r\n" + std::string(60, 'b') + "\r\n");
  EXPECT_EQ(entries("."), 2u);
}

TEST_F(OutputFiles, AFailureLeavesTheOldFileAndNoPartialFile) {
  struct Case {
    const char* what;
    const char* path;
    bool limited;  // under a file size limit that the first record fits, the second not
    int error;
    const char* reason;
  };
  constexpr Case kCases[] = {
      {"missing folder", "no-such-folder/report.txt", false, ENOENT, "No such file or directory"},
      {"folder in the way", "taken.txt", false, EISDIR, "Is a directory"},
      {"full (size limit)", "report.txt", true, EFBIG, "File too large"},
  };
  fs::create_directory("taken.txt");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::ofstream("report.txt") << "old";
    format::FileStatus status;
    {
      std::optional<testsupport::FileSizeLimit> limit;
      if (c.limited) limit.emplace(100);
      status = write_two_records(c.path);
    }
    EXPECT_EQ(status.error, c.error);
    EXPECT_EQ(status.failure_line(),
              "  File \"" + std::string(c.path) + "\" not written: " + c.reason);
    EXPECT_EQ(file_contents("report.txt"), "old");
    EXPECT_TRUE(fs::is_directory("taken.txt"));
    EXPECT_EQ(entries("."), 2u);
  }
}

// A writer that ends without being completed (an error thrown while it was
// written) leaves nothing behind; a second close reports the same status.
TEST_F(OutputFiles, AnUncompletedFileIsRemovedAndCloseIsStable) {
  {
    format::FileWriter file("plot.ps");
    file.record("%!PS");
  }
  EXPECT_EQ(entries("."), 0u);

  format::FileWriter file("plot.ps");
  file.record("%!PS");
  EXPECT_TRUE(file.close().ok());
  EXPECT_TRUE(file.close().ok());
  EXPECT_EQ(file_contents("plot.ps"), "%!PS\r\n");
}

}  // namespace
