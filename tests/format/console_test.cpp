// The console reading through a line editor: the open line becomes the
// editor's prompt and is not written by the console as well.
#include "format/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A stand-in line editor: shows the prompt it is given on the console's own
// stream and answers with the next typed line (whose echo is the terminal's,
// with or without an editor, so it is left out here).
struct ScriptedEditor {
  std::ostringstream& screen;
  std::vector<std::string> typed;
  std::vector<std::string> prompts;
  std::size_t next = 0;

  std::optional<std::string> operator()(const std::string& prompt) {
    prompts.push_back(prompt);
    screen << prompt;
    if (next == typed.size()) return std::nullopt;
    return typed[next++];
  }
};

// Two prompts, the second after a line break at 80 characters.
std::string session(std::ostringstream& out, format::Console& console) {
  console.record(" first");
  console.record("  Enter 1 to 6: ");
  const auto one = console.read_line();
  console.record("0" + std::string(85, 'x') + " tail: ");
  const auto two = console.read_line();
  console.record(" after");
  console.finish();
  return out.str() + "|" + one.value_or("-") + "|" + two.value_or("-");
}

// The bytes the console writes plus the prompts the editor shows are the
// bytes the console writes without an editor.
TEST(ConsoleLineEditor, TheEditorShowsTheOpenLineSoTheScreenIsUnchanged) {
  std::istringstream in("1\n21 .7504\n");
  std::ostringstream plain_out;
  format::Console plain(in, plain_out);
  const std::string without = session(plain_out, plain);

  std::istringstream unused;
  std::ostringstream out;
  ScriptedEditor editor{out, {"1", "21 .7504"}, {}};
  format::Console console(unused, out);
  console.read_through([&editor](const std::string& prompt) { return editor(prompt); });
  EXPECT_EQ(session(out, console), without);
  // The long record broke after 80 characters; the rest is the prompt.
  EXPECT_EQ(editor.prompts, (std::vector<std::string>{" Enter 1 to 6: ", "xxxxx tail: "}));
}

TEST(ConsoleLineEditor, OpenLineIsTheTextSinceTheLastLineEnd) {
  std::istringstream in;
  std::ostringstream out;
  format::Console console(in, out);
  console.record(" one");
  console.record("&two");
  EXPECT_EQ(console.open_line(), "onetwo");
  console.record("+three");
  EXPECT_EQ(console.open_line(), "three");
  console.record(" " + std::string(83, 'y'));
  EXPECT_EQ(console.open_line(), "yyy");
}

TEST(ConsoleLineEditor, TheEndOfTheEditorsInputIsReportedAndTheCarriageReturnDropped) {
  std::istringstream in;
  std::ostringstream out;
  format::Console console(in, out);
  std::vector<std::optional<std::string>> answers = {std::nullopt, "g\r"};
  console.read_through([&answers](const std::string&) {
    auto a = answers.back();
    answers.pop_back();
    return a;
  });
  EXPECT_EQ(console.read_line(), "g");
  EXPECT_EQ(console.read_line(), std::nullopt);
}

}  // namespace
