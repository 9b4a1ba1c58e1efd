// Record layouts: parsing the layout notation, rendering items into records,
// and reading fixed-column fields and free-format records.
//
// Output:   sink.write("(A,I3.2,F9.3,A)", "  Press ...", n, value, "): ");
//           sink.list(" Parameter", 21);               // free format
//           std::string rec = format::record("('RT',I3.3)", 105);  // internal write
// Input:    format::read_fields("(5F8.3)", line.substr(40), a, b, c, d, e);
//           format::read_fields_from("(F8.3,/,F8.3)", file.source(), a, b);  // over records
//           format::read_list(line, n, value);         // free format
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "format/layout.h"

namespace format {

// ---------------------------------------------------------------- layouts

// A parsed layout: a flat list of descriptors, the outer parentheses included
// as the first Open and the last Close. Repeated data descriptors (5F8.3) are
// expanded into groups.
class Layout {
 public:
  // Parses a layout such as "(1X,A,T55,F9.3,1X,A)". Throws std::invalid_argument
  // on a malformed layout; the layouts of the program are LayoutText
  // literals, checked when it is compiled.
  static Layout parse(std::string_view text);

  const std::vector<Descriptor>& descriptors() const { return descriptors_; }
  // Index of the descriptor at which format reversion resumes.
  int reversion_index() const { return reversion_; }

 private:
  std::vector<Descriptor> descriptors_;
  int reversion_ = 0;
};

// ---------------------------------------------------------------- items

// A text item is written in its full length (its declared length is its size).
using Item = std::variant<int, double, float, std::string_view>;

// Items from anything a caller passes: integers, doubles, floats, texts.
template <class T>
Item to_item(const T& v) {
  if constexpr (std::is_same_v<T, float>) {
    return Item{v};
  } else if constexpr (std::is_floating_point_v<T>) {
    return Item{static_cast<double>(v)};
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    return Item{static_cast<int>(v)};
  } else {
    return Item{std::string_view(v)};
  }
}

// Renders items under a layout into records (without line ends).
std::vector<std::string> render(const Layout& layout, std::span<const Item> items);
std::vector<std::string> render(std::string_view layout, std::span<const Item> items);

// Internal write: the first record of a layout, as a text buffer receives it.
template <class... Ts>
std::string record(LayoutText layout, const Ts&... items) {
  const Item list[] = {to_item(items)..., Item{0}};
  auto recs = render(Layout::parse(layout.view()), std::span<const Item>(list, sizeof...(Ts)));
  return recs.empty() ? std::string() : recs.front();
}

// Single fields, for callers that compose records themselves. `scale` is
// the scale factor k of a preceding kP: F shows the value shifted by k
// decimal places, E (and G in its exponent form) moves k digits before the
// point and lowers the exponent by k.
std::string render_I(long long v, int w, int m = 1);
std::string render_F(double v, int w, int d, int scale = 0);
std::string render_E(double v, int w, int d, int e = 0, char letter = 'E', int scale = 0);
std::string render_G(double v, int w, int d, int e = 0, char letter = 'E', int scale = 0);

// Free-format output: the records that one list-directed write of the items
// makes, each beginning with a blank. `limit` is the last column an item may
// end in (80 in files, 81 on the console).
std::vector<std::string> render_list(std::span<const Item> items, int limit);

// ---------------------------------------------------------------- sinks

// Where records go: the console (carriage control, line end written when a
// record starts) or a file (records end with CR LF).
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void record(std::string_view rec) = 0;
  // Last column a free-format item may end in.
  virtual int list_limit() const = 0;

  void records(const std::vector<std::string>& recs) {
    for (const auto& r : recs) record(r);
  }
  template <class... Ts>
  void write(LayoutText layout, const Ts&... items) {
    const Item list[] = {to_item(items)..., Item{0}};
    records(render(Layout::parse(layout.view()), std::span<const Item>(list, sizeof...(Ts))));
  }
  void write_items(LayoutText layout, std::span<const Item> items) {
    records(render(Layout::parse(layout.view()), items));
  }
  template <class... Ts>
  void list(const Ts&... items) {
    const Item l[] = {to_item(items)..., Item{0}};
    records(render_list(std::span<const Item>(l, sizeof...(Ts)), list_limit()));
  }
  void list_items(std::span<const Item> items) { records(render_list(items, list_limit())); }
};

// Collects records in memory (tests, internal buffers).
class RecordBuffer : public RecordSink {
 public:
  explicit RecordBuffer(int limit = 80) : limit_(limit) {}
  void record(std::string_view rec) override { lines.emplace_back(rec); }
  int list_limit() const override { return limit_; }
  std::vector<std::string> lines;

 private:
  int limit_;
};

// ---------------------------------------------------------------- input

// Result of a read: ok, or why not. An end-of-record condition (a read from a
// text buffer that ran out of it with items left) and the end of a line
// source are reported separately so that callers can tell them from a bad
// item.
struct ReadStatus {
  enum class Code : std::uint8_t { Ok, BadItem, EndOfRecord, EndOfFile };
  Code code = Code::Ok;
  std::string message;  // what was expected, for the console line
  int items_read = 0;   // items assigned (or left null) before the read stopped

  bool ok() const { return code == Code::Ok; }
  explicit operator bool() const { return ok(); }
};

// A target of an input read. Text targets receive the field's characters
// (fixed columns) or the item's text (free format) without padding. A
// single-precision target is rounded once, from the decimal text.
using Target = std::variant<int*, double*, float*, std::string*>;

// A source of records for a read that may continue over lines. Returns
// nullopt at the end of the input. The reads drop a record's trailing
// carriage return (a CR LF line end).
using LineSource = std::function<std::optional<std::string>()>;

// Reads fixed-column fields under a layout from a text buffer, the only
// record there is: a layout that needs a further record for an item (a
// slash, or reversion at its end) answers end-of-record.
ReadStatus read_fields_into(const Layout& layout, std::string_view record,
                            std::span<const Target> targets);
template <class... Ts>
ReadStatus read_fields(LayoutText layout, std::string_view record, Ts&... targets) {
  const Target list[] = {Target{&targets}...};
  return read_fields_into(Layout::parse(layout.view()), record, list);
}

// Reads fixed-column fields under a layout from records of `source`: a
// slash goes on to the next record, and reversion at the end of the layout
// starts a further record, as on output. The read takes every record it
// moved to, those that slashes after the last item pass over included;
// running out of records while an item is left answers end-of-file.
ReadStatus read_fields_from_into(const Layout& layout, const LineSource& source,
                                 std::span<const Target> targets);
template <class... Ts>
ReadStatus read_fields_from(LayoutText layout, const LineSource& source, Ts&... targets) {
  const Target list[] = {Target{&targets}...};
  return read_fields_from_into(Layout::parse(layout.view()), source, list);
}

// Parses one numeric field as Fw.d input: blanks ignored, all blank reads 0,
// no point means the last d digits are the fraction; E or D exponents, or a
// bare signed exponent. nullopt when the field is not a number.
std::optional<double> parse_real_field(std::string_view field, int d);
// Parses one field as Iw input: blanks ignored, all blank reads 0, an
// optional sign and digits only (a point or an exponent makes it no integer).
std::optional<long long> parse_int_field(std::string_view field);

// Free-format read from a text buffer (one record only).
ReadStatus read_list_into(std::string_view buffer, std::span<const Target> targets);
template <class... Ts>
ReadStatus read_list(std::string_view buffer, Ts&... targets) {
  const Target list[] = {Target{&targets}...};
  return read_list_into(buffer, list);
}
// Free-format read continuing over as many records as it needs.
ReadStatus read_list_from(const LineSource& source, std::span<const Target> targets);

// Strips a trailing carriage return (input lines may end with LF or CR LF).
inline std::string_view chomp(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace format
