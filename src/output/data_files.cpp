/*
 * Writes the last evaluation's pattern and aperture tables as plain data files. OUTPUTARR decodes
 * the selector's three decimal digits, flattens the chosen table columns into item lists and
 * passes each list to write_file with its layout. write_file closes the file to learn its status,
 * then either announces the file or prints its failure line. A failure does not stop the remaining
 * files: only the first one is kept and returned.
 */
#include "output/data_files.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/console.h"

namespace output {

namespace {

constexpr std::string_view kPatternLayout = "(2F10.4,1F12.1)";
constexpr std::string_view kApertureLayout = "(2F10.4,2F9.5)";

// A negative count becomes 0 and a count beyond the capacity is cut to it. For example, -3 with
// capacity 100 gives 0, and 250 gives 100.
int within(int count, std::size_t capacity) {
  return std::clamp(count, 0, static_cast<int>(capacity));
}

// PATU, PATV and one more column of the pattern table, rows 0 to count - 1.
std::vector<format::Item> pattern_items(const pattern::PatternTable& t,
                                        const std::vector<core::Stored>& column, int count) {
  std::vector<format::Item> items;
  const int rows = within(count, column.size());
  items.reserve(static_cast<std::size_t>(rows) * 3);
  for (std::size_t k = 0; k < static_cast<std::size_t>(rows); ++k) {
    // Each row gives three items in the order the layout's three fields take them: u, v, then the
    // chosen column.
    items.insert(items.end(), {t.u[k], t.v[k], column[k]});
  }
  return items;
}

std::vector<format::Item> aperture_items(const rays::ApertureSamples& a, int ray_count) {
  std::vector<format::Item> items;
  const int rays = within(ray_count, a.x.size());
  items.reserve(static_cast<std::size_t>(rays) * 4);
  for (std::size_t k = 0; k < static_cast<std::size_t>(rays); ++k) {
    items.insert(items.end(), {a.x[k], a.y[k], a.amp[k], a.phase[k]});
  }
  return items;
}

// Writes one data file; on success announces it with `done`, otherwise says
// in one line why it was not written.
format::FileStatus write_file(const std::string& path, format::LayoutText layout,
                              const std::vector<format::Item>& items, format::RecordSink& console,
                              const std::function<void()>& done) {
  format::FileWriter file(path);
  file.write_items(layout, items);
  // The status is only known once the file is closed, so the announcement waits for it.
  const format::FileStatus status = file.close();
  if (status) {
    done();
  } else {
    console.write("(A)", status.failure_line());
  }
  return status;
}

}  // namespace

format::FileStatus OUTPUTARR(const pattern::Tables& tables, const params::OutputPaths& paths,
                             int selector, int ray_count, int point_count,
                             format::RecordSink& console) {
  const std::string& stem = paths.stem;  // the base name and its dot
  format::FileStatus first_failure;
  // A failure replaces first_failure only while it is still ok, so later failures are dropped.
  const auto keep = [&first_failure](const format::FileStatus& status) {
    if (!status && first_failure) first_failure = status;
  };
  // The digits select the files independently. For example, selector 101 gives 101 % 10 = 1, so
  // .res is written; 101 % 100 / 10 = 0, so .pat is skipped; and 101 / 100 = 1, so .dat is
  // written.
  if (selector % 10 != 0) {
    keep(write_file(paths.residua, kPatternLayout,
                    pattern_items(tables.pattern, tables.pattern.res, point_count), console, [&] {
                      console.list(" New content written to file ", stem,
                                   "res  (to be overwritten on next call!!!)");
                    }));
  }
  if (selector % 100 / 10 != 0) {
    keep(write_file(paths.pattern, kPatternLayout,
                    pattern_items(tables.pattern, tables.pattern.pow, point_count), console, [&] {
                      console.list(" New content written to file ", stem,
                                   "pat  (to be overwritten on next call!!!)");
                    }));
  }
  if (selector / 100 != 0) {
    keep(write_file(paths.aperture, kApertureLayout, aperture_items(tables.aperture, ray_count),
                    console, [&] {
                      console.list(" New content written to file ", stem, "dat ",
                                   " (to be overwritten on next call!!!)");
                    }));
  }
  return first_failure;
}

}  // namespace output
