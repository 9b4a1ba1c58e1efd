#include "format/format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace format {

// ================================================================ parsing

Layout Layout::parse(std::string_view text) {
  Layout layout;
  layout.descriptors_ = detail::LayoutParser(text).parse(layout.reversion_);
  return layout;
}

// ================================================================ numbers

namespace {

// A non-negative decimal value: 0.d1d2d3... x 10^exp10.
struct Decimal {
  std::string digits;  // no leading zero; empty for zero
  int exp10 = 0;
};

// Significant digits that show every double exactly: its decimal expansion
// ends within 767 of them.
constexpr int kExactDigits = 768;
// Significant digits printed first; enough for every field the program writes.
constexpr int kFirstDigits = 45;

// |v| printed with n significant digits, rounded correctly by the library.
Decimal printed(double v, int n) {
  std::vector<char> buf(static_cast<std::size_t>(n) + 32);
  std::snprintf(buf.data(), buf.size(), "%.*e", n - 1, std::fabs(v));
  const std::string_view s(buf.data());
  const std::size_t e = s.find('e');
  Decimal d;
  d.digits.reserve(e);
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') d.digits += s[i];
  }
  d.exp10 = std::atoi(s.data() + e + 1) + 1;
  return d;
}

// The decimal digits of a finite |v|, rounded half away from zero to any
// number of significant digits from its exact binary value. The leading
// digits are printed first; the exact expansion is printed only when they
// cannot decide the rounding (a tail that reads as an exact half, or too
// few digits).
class Digits {
 public:
  explicit Digits(double v) : v_(v) {
    if (v != 0) known_ = printed(v, kFirstDigits);
  }
  bool zero() const { return known_.digits.empty(); }
  int exp10() const { return known_.exp10; }

  // |v| to n significant digits (n >= 0): n digits, the exponent one higher
  // after a carry into a new leading digit. With n = 0 the value rounds to
  // zero (no digits) or to 0.1 x 10^(exp10 + 1).
  Decimal rounded(int n) const {
    if (zero()) return {};
    if (!exact_ && !decides(n)) return Digits(v_, printed(v_, kExactDigits)).rounded(n);
    const auto count = static_cast<std::size_t>(n);
    const bool up = count < known_.digits.size() && known_.digits[count] >= '5';
    Decimal r{known_.digits.substr(0, count), known_.exp10};
    r.digits.resize(count, '0');
    if (!up) return r;
    std::size_t i = count;
    while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
    if (i > 0) {
      ++r.digits[i - 1];
    } else {
      r.digits.insert(r.digits.begin(), '1');
      if (count > 0) r.digits.pop_back();
      ++r.exp10;
    }
    return r;
  }

 private:
  Digits(double v, Decimal exact) : v_(v), known_(std::move(exact)), exact_(true) {}

  // Whether the printed digits round to n digits as the exact value does.
  // Only a tail of 5 and zeros is in doubt: the exact tail may lie just
  // below the half that printing rounded it up to.
  bool decides(int n) const {
    const auto count = static_cast<std::size_t>(n);
    if (count + 1 >= known_.digits.size()) return false;
    return known_.digits[count] != '5' ||
           known_.digits.find_first_not_of('0', count + 1) != std::string::npos;
  }

  double v_ = 0;
  Decimal known_;
  bool exact_ = false;
};

std::string asterisks(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return asterisks(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// NaN and infinities never print as digits.
std::string non_finite(double v, int w) {
  std::string s = std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "Inf");
  return right(s, w);
}

// Integer digits and d decimals of |v| x 10^scale rounded half away from zero.
struct Fixed {
  std::string int_digits;  // empty when the integer part is zero
  std::string fraction;    // exactly d digits
  bool zero = true;
};

Fixed fixed_digits(const Digits& x, int d, int scale) {
  Fixed f;
  f.fraction.assign(static_cast<std::size_t>(d), '0');
  const int keep = x.exp10() + scale + d;  // significant digits that survive
  if (x.zero() || keep < 0) return f;
  const Decimal r = x.rounded(keep);
  if (r.digits.empty()) return f;
  // The rounded value times 10^d, as digits.
  std::string digits = r.digits;
  digits.append(static_cast<std::size_t>(r.exp10 + scale + d) - digits.size(), '0');
  if (static_cast<int>(digits.size()) < d) {
    digits.insert(0, static_cast<std::size_t>(d) - digits.size(), '0');
  }
  const std::size_t split = digits.size() - static_cast<std::size_t>(d);
  f.int_digits = digits.substr(0, split);
  f.fraction = digits.substr(split);
  f.zero = digits.find_first_not_of('0') == std::string::npos;
  const std::size_t nz = f.int_digits.find_first_not_of('0');
  f.int_digits = nz == std::string::npos ? std::string() : f.int_digits.substr(nz);
  return f;
}

// sign, digits and point laid out right-aligned in w, a 0 before the point
// only when a column is free.
std::string place_fixed(bool negative, const std::string& int_digits, const std::string& fraction,
                        int w) {
  std::string sign = negative ? "-" : "";
  std::string body = "." + fraction;
  if (!int_digits.empty()) return right(sign + int_digits + body, w);
  if (static_cast<int>(sign.size() + body.size()) + 1 <= w) return right(sign + "0" + body, w);
  return right(sign + body, w);
}

std::string exponent_text(int exponent, int e, char letter) {
  std::string digits = std::to_string(std::abs(exponent));
  char sign = exponent < 0 ? '-' : '+';
  if (e == 0) {
    if (digits.size() <= 2)
      return std::string(1, letter) + sign + std::string(2 - digits.size(), '0') + digits;
    if (digits.size() == 3) return std::string(1, sign) + digits;
    return {};
  }
  if (static_cast<int>(digits.size()) > e) return {};
  return std::string(1, letter) + sign +
         std::string(static_cast<std::size_t>(e) - digits.size(), '0') + digits;
}

}  // namespace

std::string render_I(long long v, int w, int m) {
  if (m == 0 && v == 0) return std::string(static_cast<std::size_t>(std::max(w, 0)), ' ');
  unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  if (static_cast<int>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (v < 0) digits.insert(digits.begin(), '-');
  return right(digits, w);
}

std::string render_F(double v, int w, int d, int scale) {
  if (!std::isfinite(v)) return non_finite(v, w);
  const Digits x(v);
  // More integer digits than columns: no need to round them.
  if (!x.zero() && x.exp10() + scale > w) return asterisks(w);
  const Fixed f = fixed_digits(x, d, scale);
  return place_fixed(v < 0 && !f.zero, f.int_digits, f.fraction, w);
}

std::string render_E(double v, int w, int d, int e, char letter, int scale) {
  if (!std::isfinite(v)) return non_finite(v, w);
  // The scale factor must leave a significant digit and fit the d decimals.
  if (scale <= -d || scale > d + 1) return asterisks(w);
  const int significant = scale > 0 ? d + 1 : d + scale;
  const Digits x(v);
  Decimal r = x.rounded(significant);
  if (x.zero()) r.digits.assign(static_cast<std::size_t>(significant), '0');
  const int exponent = x.zero() ? 0 : r.exp10 - scale;
  std::string mantissa;
  if (scale > 0) {
    mantissa = r.digits.substr(0, static_cast<std::size_t>(scale)) + "." +
               r.digits.substr(static_cast<std::size_t>(scale));
  } else {
    mantissa = "." + std::string(static_cast<std::size_t>(-scale), '0') + r.digits;
  }
  const std::string exp_part = exponent_text(exponent, e, letter);
  if (exp_part.empty()) return asterisks(w);
  const std::string sign = v < 0 && !x.zero() ? "-" : "";
  std::string s = sign + mantissa + exp_part;
  if (mantissa[0] == '.' && static_cast<int>(s.size()) + 1 <= w)
    s = sign + "0" + mantissa + exp_part;
  return right(s, w);
}

std::string render_G(double v, int w, int d, int e, char letter, int scale) {
  if (!std::isfinite(v)) return non_finite(v, w);
  if (d < 1) return render_E(v, w, d, e, letter, scale);
  const int n = e == 0 ? 4 : e + 2;
  const std::string trailing(static_cast<std::size_t>(n), ' ');
  const Digits x(v);
  if (x.zero()) {
    std::string zero = place_fixed(
        false, "", std::string(static_cast<std::size_t>(std::max(d - 1, 0)), '0'), w - n);
    return zero.find('*') != std::string::npos ? asterisks(w) : zero + trailing;
  }
  const Decimal r = x.rounded(d);
  if (r.exp10 < 0 || r.exp10 > d) return render_E(v, w, d, e, letter, scale);
  // The fixed form: the scale factor has no effect on it.
  const std::string int_digits = r.digits.substr(0, static_cast<std::size_t>(r.exp10));
  const std::string fraction = r.digits.substr(static_cast<std::size_t>(r.exp10));
  const std::string s = place_fixed(v < 0, int_digits, fraction, w - n);
  return s.find('*') != std::string::npos ? asterisks(w) : s + trailing;
}

// ================================================================ walking a layout

namespace {

// Steps through a layout's descriptors in processing order: groups repeat
// with their counts, and reversion resumes at the last top-level group (or
// at the beginning) with that group's count.
class LayoutWalker {
 public:
  explicit LayoutWalker(const Layout& layout) : layout_(layout) {}

  // The next descriptor to act on; nullptr at the end of the layout.
  const Descriptor* next() {
    const auto& ds = layout_.descriptors();
    while (i_ < ds.size()) {
      const Descriptor& d = ds[i_];
      if (d.kind == Kind::Open) {
        groups_.emplace_back(i_, d.w);
        ++i_;
      } else if (d.kind == Kind::Close) {
        auto& g = groups_.back();
        if (--g.second > 0) {
          i_ = g.first + 1;
          continue;
        }
        groups_.pop_back();
        if (groups_.empty()) return nullptr;
        ++i_;
      } else {
        ++i_;
        return &d;
      }
    }
    return nullptr;
  }

  // Resumes after the end of the layout.
  void revert() {
    i_ = static_cast<std::size_t>(layout_.reversion_index());
    groups_.assign(1, {0, 1});  // the outer parentheses
  }

 private:
  const Layout& layout_;
  std::size_t i_ = 0;
  std::vector<std::pair<std::size_t, int>> groups_;  // open index, passes left
};

}  // namespace

// ================================================================ output

namespace {

double as_double(const Item& item) {
  if (const auto* i = std::get_if<int>(&item)) return *i;
  if (const auto* d = std::get_if<double>(&item)) return *d;
  if (const auto* f = std::get_if<float>(&item)) return *f;
  return 0;
}

class RecordWriter {
 public:
  RecordWriter(const Layout& layout, std::span<const Item> items)
      : walker_(layout), items_(items) {}

  std::vector<std::string> run() {
    std::size_t consumed_at_reversion = 0;
    bool reverted = false;
    for (;;) {
      const Descriptor* d = walker_.next();
      if (d == nullptr) {
        if (next_ >= items_.size()) return finish();
        if (reverted && next_ == consumed_at_reversion) return finish();  // no data descriptor
        end_record();
        reverted = true;
        consumed_at_reversion = next_;
        walker_.revert();
        continue;
      }
      switch (d->kind) {
        case Kind::Colon:
          if (next_ >= items_.size()) return finish();
          break;
        case Kind::Slash:
          end_record();
          break;
        case Kind::Scale:
          scale_ = d->w;
          break;
        case Kind::X:
          col_ += static_cast<std::size_t>(std::max(d->w, 0));
          break;
        case Kind::T:
          col_ = static_cast<std::size_t>(std::max(d->w - 1, 0));
          break;
        case Kind::Literal:
          put(d->text);
          break;
        default:
          if (next_ >= items_.size()) return finish();
          put(render_item(*d, items_[next_++]));
          break;
      }
    }
  }

 private:
  std::string render_item(const Descriptor& d, const Item& item) const {
    switch (d.kind) {
      case Kind::A: {
        std::string text;
        if (const auto* s = std::get_if<std::string_view>(&item)) {
          text = std::string(*s);
        } else {
          text = render_G(as_double(item), 15, 6);
        }
        if (d.w == 0) return text;
        if (static_cast<int>(text.size()) >= d.w)
          return text.substr(0, static_cast<std::size_t>(d.w));
        return std::string(static_cast<std::size_t>(d.w) - text.size(), ' ') + text;
      }
      case Kind::I: {
        double v = as_double(item);
        if (!std::isfinite(v)) return non_finite(v, d.w);
        if (std::fabs(v) > 9.2e18) return asterisks(d.w);
        return render_I(static_cast<long long>(v), d.w, d.m);
      }
      case Kind::F:
        return render_F(as_double(item), d.w, d.d, scale_);
      case Kind::E:
        return render_E(as_double(item), d.w, d.d, d.e, d.letter, scale_);
      default:
        return render_G(as_double(item), d.w, d.d, d.e, d.letter, scale_);
    }
  }

  void put(const std::string& text) {
    if (record_.size() < col_) record_.resize(col_, ' ');
    record_.replace(col_, std::min(text.size(), record_.size() - col_), text);
    col_ += text.size();
  }
  void end_record() {
    records_.push_back(record_);
    record_.clear();
    col_ = 0;
  }
  std::vector<std::string> finish() {
    end_record();
    return std::move(records_);
  }

  LayoutWalker walker_;
  std::span<const Item> items_;
  std::size_t next_ = 0;
  int scale_ = 0;
  std::string record_;
  std::size_t col_ = 0;
  std::vector<std::string> records_;
};

std::string list_text(const Item& item) {
  if (const auto* s = std::get_if<std::string_view>(&item)) return std::string(*s);
  if (const auto* i = std::get_if<int>(&item)) return render_I(*i, 12);
  if (const auto* f = std::get_if<float>(&item)) return render_G(*f, 15, 6);
  return render_G(std::get<double>(item), 25, 15, 3, 'D');
}

}  // namespace

std::vector<std::string> render(const Layout& layout, std::span<const Item> items) {
  return RecordWriter(layout, items).run();
}

std::vector<std::string> render(std::string_view layout, std::span<const Item> items) {
  return render(Layout::parse(layout), items);
}

std::vector<std::string> render_list(std::span<const Item> items, int limit) {
  std::vector<std::string> records;
  std::string rec(1, ' ');
  for (const Item& item : items) {
    std::string text = list_text(item);
    if (rec.size() > 1 && static_cast<int>(rec.size() + text.size()) > limit) {
      records.push_back(std::move(rec));
      rec.assign(1, ' ');
    }
    rec += text;
  }
  records.push_back(rec);
  return records;
}

// ================================================================ input

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text of a real number field in the form "[-]digits.digits e exponent"
// that strtod and strtof read, after checking [sign] mantissa [exponent]. A
// field without a point takes `implied` decimals. nullopt when the field is
// not a number.
std::optional<std::string> real_text(std::string_view s, int implied) {
  std::size_t i = 0;
  std::string mantissa;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) mantissa += s[i++];
  bool digits = false, point = false;
  std::string int_part, frac_part;
  while (i < s.size() && (is_digit(s[i]) || (s[i] == '.' && !point))) {
    if (s[i] == '.') {
      point = true;
    } else {
      (point ? frac_part : int_part) += s[i];
      digits = true;
    }
    ++i;
  }
  if (!digits) return std::nullopt;
  long exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++i;
    else if (c != '+' && c != '-')
      return std::nullopt;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size() || !is_digit(s[i])) return std::nullopt;
    while (i < s.size() && is_digit(s[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (neg) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  if (!point) exponent -= implied;
  return mantissa + (int_part.empty() ? "0" : int_part) + "." + frac_part + "e" +
         std::to_string(exponent);
}

// A real number in double or single precision, rounded once from its
// decimal text; nullopt beyond the range of the type.
template <class T>
std::optional<T> real_value(std::string_view s, int implied) {
  const std::optional<std::string> text = real_text(s, implied);
  if (!text) return std::nullopt;
  T value;
  if constexpr (std::is_same_v<T, float>) {
    value = std::strtof(text->c_str(), nullptr);
  } else {
    value = std::strtod(text->c_str(), nullptr);
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> parse_int(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size()) return std::nullopt;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    if (v > 100000000000000000LL) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return neg ? -v : v;
}

std::string without_blanks(std::string_view field) {
  std::string s;
  for (char c : field) {
    if (c != ' ' && c != '\t') s += c;
  }
  return s;
}

bool fits_int(long long v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

std::optional<double> parse_real_field(std::string_view field, int d) {
  std::string s = without_blanks(field);
  if (s.empty()) return 0.0;
  return real_value<double>(s, d);
}

std::optional<long long> parse_int_field(std::string_view field) {
  std::string s = without_blanks(field);
  if (s.empty()) return 0LL;
  return parse_int(s);
}

// ---------------------------------------------------------------- fixed columns

namespace {

// Reads fields under a layout from a text buffer (no source) or from the
// records of a line source. Records are counted from the read's first: a
// slash or reversion moves on to the next, and a record is taken from the
// source when a field is read from it or when the read ends.
class FieldReader {
 public:
  FieldReader(const Layout& layout, const LineSource* source, std::string_view buffer)
      : walker_(layout), source_(source), record_(buffer), fetched_(source ? 0 : 1) {}

  ReadStatus run(std::span<const Target> targets) {
    std::size_t next = 0;
    std::size_t read_at_reversion = 0;
    bool reverted = false;
    for (;;) {
      const Descriptor* d = walker_.next();
      if (d == nullptr) {
        if (next >= targets.size()) break;
        if (reverted && next == read_at_reversion) {
          return failed(ReadStatus::Code::BadItem, "the layout has no field for the items", next);
        }
        reverted = true;
        read_at_reversion = next;
        next_record();
        walker_.revert();
        continue;
      }
      if (d->kind == Kind::Colon && next >= targets.size()) break;
      if (d->kind == Kind::Slash) next_record();
      if (d->kind == Kind::X) col_ += static_cast<std::size_t>(std::max(d->w, 0));
      if (d->kind == Kind::T) col_ = static_cast<std::size_t>(std::max(d->w - 1, 0));
      if (d->kind == Kind::Literal) col_ += d->text.size();
      if (!is_data(d->kind)) continue;
      if (next >= targets.size()) break;
      if (!reach_record()) {
        return source_
                   ? failed(ReadStatus::Code::EndOfFile, "the file ends before the last item", next)
                   : failed(ReadStatus::Code::EndOfRecord, "the layout asks for a further record",
                            next);
      }
      if (!read_field(*d, targets[next])) return status_;
      status_.items_read = static_cast<int>(++next);
    }
    // The read takes the records it moved to, even without fields read.
    reach_record();
    return status_;
  }

 private:
  static bool is_data(Kind k) {
    return k == Kind::A || k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::G;
  }

  ReadStatus failed(ReadStatus::Code code, std::string message, std::size_t read) {
    status_.code = code;
    status_.message = std::move(message);
    status_.items_read = static_cast<int>(read);
    return status_;
  }
  bool fail_field(std::string message) {
    failed(ReadStatus::Code::BadItem, std::move(message),
           static_cast<std::size_t>(status_.items_read));
    return false;
  }

  void next_record() {
    ++position_;
    col_ = 0;
  }
  // Takes records from the source up to the current one; false when there
  // is none.
  bool reach_record() {
    while (fetched_ <= position_) {
      if (!source_) return false;
      std::optional<std::string> line = (*source_)();
      if (!line) return false;
      owned_ = std::string(chomp(*line));
      record_ = owned_;
      ++fetched_;
    }
    return true;
  }

  // The field's characters, blank-padded where the record is short.
  std::string take(const Descriptor& d) {
    std::string text;
    if (d.kind == Kind::A && d.w == 0) {
      if (col_ < record_.size()) text = std::string(record_.substr(col_));
      col_ = std::max(col_, record_.size());
      return text;
    }
    const auto w = static_cast<std::size_t>(d.w);
    if (col_ < record_.size()) text = std::string(record_.substr(col_, w));
    text.resize(w, ' ');
    col_ += w;
    return text;
  }

  bool read_field(const Descriptor& d, const Target& target) {
    const std::size_t first = col_ + 1;
    const std::string text = take(d);
    if (auto* s = std::get_if<std::string*>(&target)) {
      **s = text;
      return true;
    }
    const std::string where = " in columns " + std::to_string(first) + " to " +
                              std::to_string(col_) + ", not \"" + text + "\"";
    if (d.kind == Kind::A) return fail_field("a number was expected" + where);
    if (d.kind == Kind::I) {
      const std::optional<long long> v = parse_int_field(text);
      if (!v) return fail_field("an integer was expected" + where);
      return assign_integer(*v, target, where);
    }
    const std::string field = without_blanks(text);
    if (auto* fp = std::get_if<float*>(&target)) {
      const std::optional<float> v = field.empty() ? 0.0f : real_value<float>(field, d.d);
      if (!v) return fail_field("a single-precision number was expected" + where);
      **fp = *v;
      return true;
    }
    const std::optional<double> v = field.empty() ? 0.0 : real_value<double>(field, d.d);
    if (!v) return fail_field("a number was expected" + where);
    if (auto* ip = std::get_if<int*>(&target)) {
      if (std::fabs(*v) > std::numeric_limits<int>::max())
        return fail_field("an integer was expected" + where);
      **ip = static_cast<int>(*v);
      return true;
    }
    *std::get<double*>(target) = *v;
    return true;
  }

  bool assign_integer(long long v, const Target& target, const std::string& where) {
    if (auto* ip = std::get_if<int*>(&target)) {
      if (!fits_int(v)) return fail_field("an integer was expected" + where);
      **ip = static_cast<int>(v);
    } else if (auto* fp = std::get_if<float*>(&target)) {
      **fp = static_cast<float>(v);
    } else {
      *std::get<double*>(target) = static_cast<double>(v);
    }
    return true;
  }

  LayoutWalker walker_;
  const LineSource* source_;
  std::string owned_;
  std::string_view record_;
  std::size_t col_ = 0;
  std::size_t position_ = 0;  // the record fields are read from, counted from 0
  std::size_t fetched_;       // records taken from the source
  ReadStatus status_;
};

}  // namespace

ReadStatus read_fields_into(const Layout& layout, std::string_view record,
                            std::span<const Target> targets) {
  return FieldReader(layout, nullptr, record).run(targets);
}

ReadStatus read_fields_from_into(const Layout& layout, const LineSource& source,
                                 std::span<const Target> targets) {
  return FieldReader(layout, &source, std::string_view()).run(targets);
}

// ---------------------------------------------------------------- free format

namespace {

class ListScanner {
 public:
  ListScanner(const LineSource* source, std::string_view first) : source_(source), line_(first) {}

  ReadStatus read(std::span<const Target> targets) {
    ReadStatus status;
    std::size_t next = 0;
    while (next < targets.size()) {
      if (repeat_left_ > 0) {
        --repeat_left_;
        if (!repeat_null_) {
          if (!assign(targets[next], repeat_value_, status)) return status;
        }
        status.items_read = static_cast<int>(++next);
        continue;
      }
      skip_blanks();
      while (pos_ >= line_.size()) {
        if (!next_line()) {
          status.code = source_ ? ReadStatus::Code::EndOfFile : ReadStatus::Code::EndOfRecord;
          status.message = describe(targets[next]) + " was expected";
          return status;
        }
        after_value_ = false;
        skip_blanks();
      }
      char c = line_[pos_];
      if (c == '/') return status;
      if (c == ',') {
        ++pos_;
        if (after_value_) {
          after_value_ = false;
          continue;  // the separator after a value
        }
        status.items_read = static_cast<int>(++next);  // a null value
        continue;
      }
      std::string token = take_token();
      after_value_ = true;
      // A separator comma right after the value belongs to it.
      skip_blanks();
      if (pos_ < line_.size() && line_[pos_] == ',') {
        ++pos_;
        after_value_ = false;
      }
      std::size_t star = token.find('*');
      if (star != std::string::npos && !quoted_ && star > 0 &&
          std::all_of(token.begin(), token.begin() + static_cast<long>(star), is_digit)) {
        repeat_left_ = std::atoi(token.substr(0, star).c_str());
        repeat_value_ = token.substr(star + 1);
        repeat_null_ = repeat_value_.empty();
        if (repeat_left_ <= 0) {
          status.code = ReadStatus::Code::BadItem;
          status.message = "a repeat count must be positive";
          return status;
        }
        continue;
      }
      if (!assign(targets[next], token, status)) return status;
      status.items_read = static_cast<int>(++next);
    }
    return status;
  }

 private:
  static std::string describe(const Target& t) {
    if (std::holds_alternative<int*>(t)) return "an integer";
    if (std::holds_alternative<double*>(t)) return "a number";
    if (std::holds_alternative<float*>(t)) return "a single-precision number";
    return "a text";
  }
  bool assign(const Target& t, const std::string& token, ReadStatus& status) {
    if (auto* s = std::get_if<std::string*>(&t)) {
      **s = token;
      return true;
    }
    if (!quoted_) {
      if (auto* ip = std::get_if<int*>(&t)) {
        auto v = parse_int(token);
        if (v && fits_int(*v)) {
          **ip = static_cast<int>(*v);
          return true;
        }
      } else if (auto* fp = std::get_if<float*>(&t)) {
        if (auto v = real_value<float>(token, 0)) {
          **fp = *v;
          return true;
        }
      } else if (auto v = real_value<double>(token, 0)) {
        *std::get<double*>(t) = *v;
        return true;
      }
    }
    status.code = ReadStatus::Code::BadItem;
    status.message = describe(t) + " was expected, not \"" + token + "\"";
    return false;
  }
  void skip_blanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }
  bool next_line() {
    if (!source_) return false;
    auto l = (*source_)();
    if (!l) return false;
    owned_ = std::string(chomp(*l));
    line_ = owned_;
    pos_ = 0;
    return true;
  }
  std::string take_token() {
    quoted_ = false;
    char q = line_[pos_];
    std::string token;
    if (q == '\'' || q == '"') {
      quoted_ = true;
      detail::read_quoted(line_, pos_, token);
      return token;
    }
    while (pos_ < line_.size()) {
      char ch = line_[pos_];
      if (ch == ' ' || ch == '\t' || ch == ',' || ch == '/') break;
      token += ch;
      ++pos_;
    }
    return token;
  }

  const LineSource* source_;
  std::string owned_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool after_value_ = false;
  bool quoted_ = false;
  int repeat_left_ = 0;
  bool repeat_null_ = false;
  std::string repeat_value_;
};

}  // namespace

ReadStatus read_list_into(std::string_view buffer, std::span<const Target> targets) {
  return ListScanner(nullptr, chomp(buffer)).read(targets);
}

ReadStatus read_list_from(const LineSource& source, std::span<const Target> targets) {
  return ListScanner(&source, std::string_view()).read(targets);
}

}  // namespace format
