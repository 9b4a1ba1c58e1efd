// Test support: a plot writer on a portrait page in a temporary folder, with
// a fixed creation date, and the records it wrote read back from the file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "format/format.h"
#include "postscript/plot_writer.h"

namespace plot_test {

// A pen move ('M') or draw ('D') found among the records, in inches.
struct Pen {
  char op;
  double x, y;
};

// The pen moves and draws among the records, in inches.
inline std::vector<Pen> pen_of(const std::vector<std::string>& records) {
  std::vector<Pen> pen;
  for (const std::string& rec : records) {
    std::istringstream in(rec);
    double x = 0;
    double y = 0;
    std::string word;
    if (!(in >> x >> y >> word)) continue;
    if (word == "SM") pen.push_back({'M', x / 72, y / 72});
    if (word == "LSM") pen.push_back({'D', x / 72, y / 72});
  }
  return pen;
}

inline void expect_pen_within(const std::vector<Pen>& got, const std::vector<Pen>& want,
                              double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].op, want[k].op);
    EXPECT_NEAR(got[k].x, want[k].x, tolerance);
    EXPECT_NEAR(got[k].y, want[k].y, tolerance);
  }
}

// 5 March 2024, 07:08:09.
inline std::tm fixed_time() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  return t;
}

// A folder of its own, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "kavrel-plot-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file as bytes.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of a file whose every record ends with CR LF; a record ending
// otherwise fails the test.
inline std::vector<std::string> file_records(const std::string& path) {
  const std::string bytes = file_bytes(path);
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const auto end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "record without CR LF: " << bytes.substr(start);
      break;
    }
    const std::string rec = bytes.substr(start, end - start);
    EXPECT_EQ(rec.find_first_of("\r\n"), std::string::npos) << rec;
    records.push_back(rec);
    start = end + 2;
  }
  return records;
}

// A portrait page opened on a plot file in a temporary folder.
class PlotCapture {
 public:
  static constexpr std::size_t kTrailerRecords = 4;

  PlotCapture() : writer_(console, fixed_time) {
    // A blank page tells how many records the page set-up writes.
    {
      postscript::PlotWriter blank(console, fixed_time);
      blank.NEWDEV(dir_.file("blank.ps"), 0);
      EXPECT_TRUE(blank.PSINIT(1).ok());
      blank.PLOTND();
      setup_records_ = file_records(dir_.file("blank.ps")).size() - kTrailerRecords;
    }
    writer_.NEWDEV(path(), 0);
    EXPECT_TRUE(writer_.PSINIT(1).ok());
  }

  postscript::PlotWriter& writer() { return writer_; }
  std::string path() const { return dir_.file("page.ps"); }
  const TempDir& dir() const { return dir_; }

  // Ends the page and returns the records drawn between the page set-up and
  // the trailer.
  std::vector<std::string> drawn() {
    writer_.PLOTND();
    const auto all = file_records(path());
    if (all.size() < setup_records_ + kTrailerRecords) {
      ADD_FAILURE() << "page shorter than its set-up and trailer";
      return {};
    }
    return {all.begin() + static_cast<std::ptrdiff_t>(setup_records_),
            all.end() - static_cast<std::ptrdiff_t>(kTrailerRecords)};
  }

  format::RecordBuffer console;

 private:
  TempDir dir_;
  std::size_t setup_records_ = 0;
  postscript::PlotWriter writer_;
};

}  // namespace plot_test
