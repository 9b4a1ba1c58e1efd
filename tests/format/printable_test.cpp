#include "format/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  std::string text;
  std::string shown;
};

TEST(Printable, EscapesWhatATerminalWouldActOnAndKeepsValidCharacters) {
  const Case kCases[] = {
      {"dish1.par", "dish1.par"},
      {"a\tb\r\n", "a\\tb\\r\\n"},
      {"\x1b[2J", "\\x1B[2J"},                     // clear the screen
      {std::string("\0\x7f", 2), "\\x00\\x7F"},    // NUL and DEL
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // été, valid UTF-8
      {"\xe2\x82\xac", "\xe2\x82\xac"},            // the euro sign
      {"\xc2\x9b"
       "1m",
       "\\xC2\\x9B1m"},                     // U+009B, the 8-bit CSI
      {"\x9b", "\\x9B"},                    // a lone continuation byte
      {"\xc3", "\\xC3"},                    // a sequence cut short
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},  // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xff", "\\xFF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(format::printable(c.text), c.shown);
  }
}

}  // namespace
