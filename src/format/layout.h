// The layout notation: its descriptors, the parser that turns a layout text
// into them, and the layout literal that is checked where it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace format {

enum class Kind : std::uint8_t {
  Literal,  // 'text' (text holds the unquoted text)
  A,        // A or Aw (w = 0 when no width)
  I,        // Iw or Iw.m
  F,        // Fw.d
  E,        // Ew.d or Ew.dEe (e = 0 when not given; letter kept as written)
  G,        // Gw.d or Gw.dEe (e = 0 when not given; letter kept as written)
  Scale,    // kP (w holds k)
  X,        // nX (w holds n)
  T,        // Tc (w holds c)
  Slash,    // /
  Colon,    // :
  Open,     // n( : w holds the repeat count, m the index of the matching Close
  Close,    // )  : m holds the index of the matching Open
};

struct Descriptor {
  Kind kind = Kind::Literal;
  int w = 0;
  int d = 0;
  int e = 0;
  int m = -1;         // Iw.m digits; group link for Open/Close
  char letter = 'E';  // exponent letter of Ew.dEe and Gw.dEe (or 'D' for free-format doubles)
  std::string text;   // literal text
};

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads a quoted text starting at text[pos] (the quote character), where a
// doubled quote stands for one. Leaves pos after the closing quote; false
// when the text ends before it.
constexpr bool read_quoted(std::string_view text, std::size_t& pos, std::string& out) {
  const char quote = text[pos++];
  while (pos < text.size()) {
    char ch = text[pos++];
    if (ch != quote) {
      out += ch;
    } else if (pos < text.size() && text[pos] == quote) {
      out += quote;
      ++pos;
    } else {
      return true;
    }
  }
  return false;
}

// Bounds that keep a malformed layout from asking for unbounded memory or
// time: the largest width, count or column, and the most descriptors once
// repeated descriptors are expanded and groups run their repeat counts.
constexpr int kLargestLayoutNumber = 9999;
constexpr std::size_t kMostDescriptors = 10000;

// The descriptors a layout acts on when every group runs its full repeat
// count: the work of one pass through the layout (counted just past the
// bound at most).
constexpr std::size_t expanded_size(const std::vector<Descriptor>& ds) {
  std::vector<std::size_t> passes = {1};
  std::size_t total = 0;
  for (const Descriptor& d : ds) {
    if (d.kind == Kind::Open) {
      const auto count = static_cast<std::size_t>(std::max(d.w, 1));
      passes.push_back(std::min(passes.back() * count, kMostDescriptors + 1));
    } else if (d.kind == Kind::Close) {
      passes.pop_back();
    } else {
      total += passes.back();
      if (total > kMostDescriptors) break;
    }
  }
  return total;
}

constexpr Descriptor of_kind(Kind kind) {
  Descriptor d;
  d.kind = kind;
  return d;
}

class LayoutParser {
 public:
  constexpr explicit LayoutParser(std::string_view text) : text_(text) {}

  constexpr std::vector<Descriptor> parse(int& reversion) {
    skip_blanks();
    if (!eat('(')) fail("a layout begins with '('");
    open_group(1);
    parse_list();
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the closing parenthesis");
    if (expanded_size(out_) > kMostDescriptors) fail("more than 10000 descriptors in its groups");
    reversion = last_top_level_open_ >= 0 ? last_top_level_open_ : 1;
    return std::move(out_);
  }

 private:
  // Throws; reached while the program is compiled, it stops the compilation
  // (the reason is never empty: the test only makes the function usable there).
  constexpr void fail(const std::string& why) const {
    if (!why.empty())
      throw std::invalid_argument("bad layout \"" + std::string(text_) + "\": " + why);
  }
  constexpr void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  constexpr bool eat(char c) {
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  constexpr char peek() {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  constexpr bool number(int& value) {
    skip_blanks();
    bool negative = false;
    std::size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) {
      pos_ = start;
      return false;
    }
    value = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > kLargestLayoutNumber) fail("a number above 9999");
    }
    if (negative) value = -value;
    return true;
  }
  constexpr int required_number() {
    int v = 0;
    if (!number(v)) fail("a number is missing");
    return v;
  }
  // A width, a number of digits or a column: never negative.
  constexpr int required_width() {
    const int v = required_number();
    if (v < 0) fail("a width must not be negative");
    return v;
  }

  constexpr void open_group(int repeat) {
    Descriptor d;
    d.kind = Kind::Open;
    d.w = repeat;
    if (depth_ == 1) last_top_level_open_ = static_cast<int>(out_.size());
    open_stack_.push_back(static_cast<int>(out_.size()));
    out_.push_back(d);
    ++depth_;
  }
  constexpr void close_group() {
    if (open_stack_.empty()) fail("unbalanced ')'");
    int open = open_stack_.back();
    open_stack_.pop_back();
    Descriptor d;
    d.kind = Kind::Close;
    d.m = open;
    out_[static_cast<std::size_t>(open)].m = static_cast<int>(out_.size());
    out_.push_back(d);
    --depth_;
  }

  constexpr void parse_list() {
    for (;;) {
      char c = peek();
      if (c == '\0') fail("missing ')'");
      if (c == ')') {
        ++pos_;
        close_group();
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      parse_item();
      if (out_.size() > kMostDescriptors) fail("more than 10000 descriptors");
    }
  }

  constexpr void parse_item() {
    char c = peek();
    if (c == '\'' || c == '"') return literal();
    if (c == '/') {
      ++pos_;
      out_.push_back(of_kind(Kind::Slash));
      return;
    }
    if (c == ':') {
      ++pos_;
      out_.push_back(of_kind(Kind::Colon));
      return;
    }
    int count = 1;
    bool counted = number(count);
    c = to_upper(peek());
    if (c == '(') {
      ++pos_;
      open_group(counted ? count : 1);
      parse_list();
      return;
    }
    if (c == 'P') {
      ++pos_;
      Descriptor d = of_kind(Kind::Scale);
      d.w = count;
      out_.push_back(d);
      return;
    }
    if (c == 'X') {
      ++pos_;
      Descriptor d = of_kind(Kind::X);
      d.w = counted ? count : 1;
      out_.push_back(d);
      return;
    }
    if (c == '/') {
      ++pos_;
      for (int i = 0; i < count; ++i) out_.push_back(of_kind(Kind::Slash));
      return;
    }
    Descriptor d = data_descriptor();
    if (count < 1) fail("a repeat count must be positive");
    for (int i = 0; i < count; ++i) out_.push_back(d);
  }

  constexpr void literal() {
    std::string text;
    if (!read_quoted(text_, pos_, text)) fail("unterminated literal");
    Descriptor d = of_kind(Kind::Literal);
    d.text = std::move(text);
    out_.push_back(d);
  }

  constexpr Descriptor data_descriptor() {
    skip_blanks();
    if (pos_ >= text_.size()) fail("descriptor missing");
    char c = to_upper(text_[pos_++]);
    Descriptor d;
    switch (c) {
      case 'A':
        d.kind = Kind::A;
        if (!number(d.w)) d.w = 0;
        if (d.w < 0) fail("a width must not be negative");
        return d;
      case 'I':
        d.kind = Kind::I;
        d.w = required_width();
        d.m = 1;
        if (eat('.')) d.m = required_width();
        return d;
      case 'F':
        d.kind = Kind::F;
        d.w = required_width();
        if (!eat('.')) fail("F needs decimals");
        d.d = required_width();
        return d;
      case 'G':
      case 'E':
        d.kind = c == 'E' ? Kind::E : Kind::G;
        d.w = required_width();
        if (!eat('.')) fail(std::string(1, c) + " needs digits");
        d.d = required_width();
        skip_blanks();
        if (pos_ < text_.size() &&
            std::string_view("EeDd").find(text_[pos_]) != std::string_view::npos &&
            pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1])) {
          d.letter = text_[pos_++];
          d.e = required_width();
        }
        return d;
      case 'T':
        d.kind = Kind::T;
        d.w = required_width();
        return d;
      default:
        fail(std::string("unknown descriptor '") + c + "'");
        return d;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  int last_top_level_open_ = -1;
  std::vector<int> open_stack_;
  std::vector<Descriptor> out_;
};

}  // namespace detail

// A layout written in the code. Its constructor parses the text while the
// program is compiled, so a malformed layout literal does not compile.
class LayoutText {
 public:
  consteval LayoutText(const char* text) : text_(text) { check(); }
  consteval LayoutText(std::string_view text) : text_(text) { check(); }

  constexpr std::string_view view() const { return text_; }

 private:
  consteval void check() const {
#if defined(__clang__) && __clang_major__ < 15
    // clang 14 cannot run libstdc++'s std::string in a constant expression;
    // the g++ build, which the unit suite runs, checks every literal.
#else
    int reversion = 0;
    static_cast<void>(detail::LayoutParser(text_).parse(reversion));
#endif
  }

  std::string_view text_;
};

}  // namespace format
