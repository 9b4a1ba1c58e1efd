#include "run/pdf_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "format/format.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Status = run::PdfOutcome::Status;

constexpr const char* kMissingProgram = "kavrel-no-such-converter";

bool ghostscript_installed() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

// Each test converts in a directory of its own.
class PdfExport : public testsupport::InTemporaryDirectory {
 protected:
  static void write_page(const std::string& name) {
    std::ofstream(name) << "%!PS\n72 72 moveto 300 300 lineto stroke\nshowpage\n";
  }
};

// A shell would split the name at the blank and run "c.ps" as a command; a
// leading "-" would be an option and "%" a page-number field for Ghostscript.
TEST_F(PdfExport, NamesWithBlanksSemicolonsDashesAndPercentsArePassedWhole) {
  if (!ghostscript_installed()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  for (const std::string stem : {"a b;c", "-x", "p%d"}) {
    SCOPED_TRACE(stem);
    write_page(stem + ".ps");
    const run::PdfOutcome outcome = run::convert_to_pdf(stem + ".ps", stem + ".pdf");
    EXPECT_EQ(outcome.status, Status::Written);
    EXPECT_THAT(testsupport::file_contents(stem + ".pdf"), StartsWith("%PDF"));
  }
  EXPECT_FALSE(fs::exists("a"));
  EXPECT_FALSE(fs::exists("c.pdf"));
  EXPECT_FALSE(fs::exists("p1.pdf"));
}

TEST_F(PdfExport, AMissingConverterIsOneLineAndLeavesThePlotFile) {
  write_page("RT80_.ps");
  std::ofstream("RT80_.pdf") << "an older copy";
  format::RecordBuffer console;
  run::export_pdf("RT80_.ps", "RT80_.pdf", console, kMissingProgram);
  EXPECT_THAT(console.lines, ElementsAre("   No PDF: Ghostscript (" + std::string(kMissingProgram) +
                                         ") was not found; the plot is in RT80_.ps"));
  EXPECT_TRUE(fs::exists("RT80_.ps"));
  EXPECT_FALSE(fs::exists("RT80_.pdf"));  // no stale copy beside the new plot
}

TEST_F(PdfExport, AFileTheConverterCannotReadIsReportedWithItsExitStatus) {
  if (!ghostscript_installed()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  std::ofstream("broken.ps") << "%!PS\n/undefined-name-here cvx exec\n";
  const run::PdfOutcome outcome = run::convert_to_pdf("broken.ps", "broken.pdf");
  EXPECT_EQ(outcome.status, Status::Failed);
  EXPECT_NE(outcome.exit_status, 0);

  format::RecordBuffer console;
  run::export_pdf("nothing-here.ps", "nothing-here.pdf", console);
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_THAT(console.lines[0],
              StartsWith("   No PDF: Ghostscript could not convert nothing-here.ps"));
}

TEST_F(PdfExport, AWrittenCopyIsNamedOnTheConsole) {
  if (!ghostscript_installed()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  write_page("dish.ps");
  format::RecordBuffer console;
  run::export_pdf("dish.ps", "dish.pdf", console);
  EXPECT_THAT(console.lines, ElementsAre("   PDF copy   ===>  dish.pdf"));
  EXPECT_THAT(testsupport::file_contents("dish.pdf"), StartsWith("%PDF"));
}

// An older copy must not look like the copy of a plot that was not written;
// a copy that cannot be put in place is one line naming it and the reason.
TEST_F(PdfExport, NoCopyStandsBesideAPlotThatWasNotWritten) {
  std::ofstream("RT80_.pdf") << "an older copy";
  format::RecordBuffer console;
  run::withdraw_pdf("RT80_.pdf", console);
  EXPECT_THAT(console.lines,
              ElementsAre("   No PDF: the plot file was not written; the older copy RT80_.pdf is "
                          "removed"));
  EXPECT_FALSE(fs::exists("RT80_.pdf"));

  write_page("RT80_.ps");
  console.lines.clear();
  run::export_pdf("RT80_.ps", "no-such-folder/RT80_.pdf", console, kMissingProgram);
  EXPECT_THAT(console.lines, ElementsAre("   No PDF: no-such-folder/RT80_.pdf cannot be written: "
                                         "No such file or directory"));
}

}  // namespace
