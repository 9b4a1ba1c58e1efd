/*
 * Checks how output file names are formed from a base name. output_paths, given either a started
 * BaseName buffer or a plain base string, must give the same seven paths, each being the base, its
 * dot and an extension. base_of_plot goes the other way and recovers the base from a plot path.
 */
#include "params/output_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A base name buffer as start-up leaves it: the base path, then ".ps", the
// base end at the dot.
params::BaseName started(const std::string& base, int prefix_length) {
  // The buffer is written from position 1, so base_end at size + 1 is the 1-based place of the
  // dot. For "data/dish1", 10 characters, the dot is at 11, and prefix_length 5 covers "data/".
  params::BaseName b;
  b.write_from(1, base + ".ps");
  b.prefix_length = prefix_length;
  b.base_end = static_cast<int>(base.size()) + 1;
  return b;
}

TEST(OutputPaths, EveryFileIsTheBaseNameItsDotAndTheExtension) {
  const params::OutputPaths kWant = {"data/dish1.",    "data/dish1.txt", "data/dish1.ps",
                                     "data/dish1.pdf", "data/dish1.res", "data/dish1.pat",
                                     "data/dish1.dat"};
  for (const params::OutputPaths& got :
       {params::output_paths(started("data/dish1", 5)), params::output_paths("data/dish1")}) {
    EXPECT_EQ(got.stem, kWant.stem);
    EXPECT_EQ(got.report, kWant.report);
    EXPECT_EQ(got.plot, kWant.plot);
    EXPECT_EQ(got.pdf, kWant.pdf);
    EXPECT_EQ(got.residua, kWant.residua);
    EXPECT_EQ(got.pattern, kWant.pattern);
    EXPECT_EQ(got.aperture, kWant.aperture);
  }
}

TEST(OutputPaths, APlotPathGivesItsBaseOnlyWhenItEndsInPs) {
  struct Case {
    const char* path;
    std::optional<std::string> base;
  };
  // Only a name ending in ".ps" with at least one character before the dot yields a base.
  const Case kCases[] = {{"out/dish1.ps", "out/dish1"},
                         {"a.ps", "a"},
                         {".ps", std::nullopt},
                         {"dish1.txt", std::nullopt},
                         {"ps", std::nullopt}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(params::base_of_plot(c.path), c.base);
  }
}

}  // namespace
