/*
 * Tests OUTPUTARR, which writes the residual, pattern and aperture tables of a pattern::Model to
 * the .res, .pat and .dat files chosen by the decimal digits of a selector. It announces each file
 * on the console and returns a FileStatus naming a failed file. The fixture gives each test its
 * own temporary directory, makes it the current directory, and fills a 25 by 25 pattern grid and
 * three aperture rays. records_of reads a written file back as CR LF records.
 */
#include "output/data_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "format/format.h"
#include "params/output_paths.h"
#include "pattern/model.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// The records of a file written with CR LF record ends.
std::vector<std::string> records_of(const fs::path& path) {
  // Binary mode keeps the CR LF bytes, so the split below sees them.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> recs;
  std::size_t from = 0;
  // Each record ends at a CR LF; from then jumps the two bytes to the start of the next record.
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    recs.push_back(text.substr(from, at - from));
  }
  // A file must end with a record end; leftover bytes after the last CR LF fail the test.
  EXPECT_EQ(from, text.size()) << "text after the last record end";
  return recs;
}

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // One directory per test and process: tests may run in parallel.
    dir_ = fs::temp_directory_path() /
           ("kv_results_data_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run with the same process id and test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The files go to the current directory, as for a setup chosen by label.
    previous_dir_ = fs::current_path();
    // OUTPUTARR writes relative paths, so the process changes into the test directory; TearDown
    // changes back.
    fs::current_path(dir_);
    // The base name "dish1." makes output_paths give dish1.res, dish1.pat and dish1.dat in the
    // current directory.
    base_.write_from(1, "dish1.");
    base_.label_length = 5;
    base_.base_end = 6;
    // A 25 by 25 grid (Nu = Nv = 24) and three rays.
    for (int j = 0; j <= 24; ++j) {
      for (int i = 0; i <= 24; ++i) {
        // Row-major with i fastest: the centre, i = j = 12, is k = 312, where u = v = 0 and pow =
        // 312000.
        const std::size_t k = static_cast<std::size_t>(25 * j + i);
        // u and v run from -2.4 to 2.4 in steps of 0.2.
        m_->tables.pattern.u[k] = static_cast<float>(0.2 * (i - 12));
        m_->tables.pattern.v[k] = static_cast<float>(0.2 * (j - 12));
        m_->tables.pattern.pow[k] = static_cast<float>(1000 * k);
        m_->tables.pattern.res[k] = -1.5f;
      }
    }
    for (std::size_t k = 0; k < 3; ++k) {
      m_->tables.aperture.x[k] = 1.25f * static_cast<float>(k);
      m_->tables.aperture.y[k] = -2.5f;
      m_->tables.aperture.amp[k] = 0.75f;
      m_->tables.aperture.phase[k] = -0.125f;
    }
  }
  void TearDown() override {
    // The old directory is restored first, so the test directory is no longer current when it is
    // removed.
    fs::current_path(previous_dir_);
    fs::remove_all(dir_);
  }

  // Each call uses a fresh console, so the returned lines hold only this call's announcements.
  std::vector<std::string> run(int selector, int rays, int points) {
    format::RecordBuffer console(81);
    output::OUTPUTARR(m_->tables, params::output_paths(base_), selector, rays, points, console);
    return console.lines;
  }
  std::string announced(const char* ext) const {
    return std::string("  New content written to file dish1.") + ext +
           "  (to be overwritten on next call!!!)";
  }
  fs::path file(const char* ext) const { return dir_ / (std::string("dish1.") + ext); }

  std::unique_ptr<pattern::Model> m_ = std::make_unique<pattern::Model>();
  params::BaseName base_;
  fs::path dir_;
  fs::path previous_dir_;
};

TEST_F(DataFiles, SelectorDigitsChooseTheFilesInFixedOrder) {
  struct Case {
    int selector;
    std::vector<const char*> files;
  };
  // The units digit selects .res, the tens .pat and the hundreds .dat, and they are written in
  // that order; the case for 1000 still expects only .dat.
  const Case cases[] = {{0, {}},
                        {1, {"res"}},
                        {10, {"pat"}},
                        {100, {"dat"}},
                        {111, {"res", "pat", "dat"}},
                        {110, {"pat", "dat"}},
                        {1000, {"dat"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    std::vector<std::string> want;
    for (const char* ext : c.files) want.push_back(announced(ext));
    EXPECT_THAT(run(c.selector, 3, 625), ElementsAreArray(want));
    for (const char* ext : {"res", "pat", "dat"}) {
      const bool chosen =
          std::find(c.files.begin(), c.files.end(), std::string_view(ext)) != c.files.end();
      EXPECT_EQ(fs::exists(file(ext)), chosen) << ext;
      // Removing each file lets the next case test existence from a clean directory.
      fs::remove(file(ext));
    }
  }
}

TEST_F(DataFiles, DefaultGridGivesOneRecordPerPointAndRayCountRecords) {
  run(111, 3, 625);
  const std::vector<std::string> pat = records_of(file("pat"));
  ASSERT_EQ(pat.size(), 625u);
  // The first grid point has u = v = -2.4 and pow 0, printed as two 4-decimal fields and one
  // 1-decimal field.
  EXPECT_EQ(pat[0], "   -2.4000   -2.4000         0.0");
  EXPECT_EQ(pat[312], "    0.0000    0.0000    312000.0");  // the grid centre
  const std::vector<std::string> res = records_of(file("res"));
  ASSERT_EQ(res.size(), 625u);
  // The residual file holds res, -1.5 at every point, here at the last point k = 624.
  EXPECT_EQ(res[624], "    2.4000    2.4000        -1.5");
  EXPECT_THAT(records_of(file("dat")),
              ElementsAreArray({"    0.0000   -2.5000  0.75000 -0.12500",
                                "    1.2500   -2.5000  0.75000 -0.12500",
                                "    2.5000   -2.5000  0.75000 -0.12500"}));
}

TEST_F(DataFiles, EmptyCountsWriteOneEmptyRecordAndCallsReplaceTheFiles) {
  run(111, 3, 625);
  // Zero rays and a negative point count must still replace each file with one empty record,
  // rather than leave the previous call's content.
  run(111, 0, -4);
  for (const char* ext : {"res", "pat", "dat"}) {
    SCOPED_TRACE(ext);
    EXPECT_THAT(records_of(file(ext)), ElementsAreArray({""}));
  }
}

// A folder in the way of the .pat file: one line says why, the other files
// are still written, and the caller is told which file failed.
TEST_F(DataFiles, AFileThatCannotBeWrittenIsSaidAndReturnedAndTheOthersAreWritten) {
  // A directory at dish1.pat makes opening that file fail with EISDIR.
  fs::create_directory(file("pat"));
  format::RecordBuffer console(81);
  const format::FileStatus status =
      output::OUTPUTARR(m_->tables, params::output_paths(base_), 111, 3, 625, console);
  EXPECT_EQ(status.path, "dish1.pat");
  EXPECT_EQ(status.error, EISDIR);
  EXPECT_THAT(
      console.lines,
      ElementsAreArray(std::vector<std::string>{
          announced("res"), "  File \"dish1.pat\" not written: Is a directory", announced("dat")}));
  EXPECT_TRUE(fs::is_directory(file("pat")));
  EXPECT_EQ(records_of(file("dat")).size(), 3u);
  // Selector 101 skips the .pat file, so the same blocked directory no longer causes a failure.
  EXPECT_TRUE(
      output::OUTPUTARR(m_->tables, params::output_paths(base_), 101, 3, 625, console).ok());
}

// The files go exactly where the paths say, whatever the console calls them.
TEST_F(DataFiles, EachFileIsWrittenToThePathItIsGiven) {
  fs::create_directory("out");
  // A path with a subdirectory and a space must be used exactly as given.
  const params::OutputPaths paths = params::output_paths("out/run 2");
  format::RecordBuffer console(81);
  output::OUTPUTARR(m_->tables, paths, 111, 3, 9, console);
  EXPECT_EQ(records_of("out/run 2.res").size(), 9u);
  EXPECT_EQ(records_of("out/run 2.pat").size(), 9u);
  EXPECT_EQ(records_of("out/run 2.dat").size(), 3u);
  // Only the "out" folder may appear in the current directory; nothing is written under the dish1
  // base name.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);  // only the folder
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), {}), 3);
  EXPECT_EQ(console.lines.front(),
            "  New content written to file out/run 2.res  (to be overwritten on next call!!!)");
}

}  // namespace
