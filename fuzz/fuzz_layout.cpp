// Record layouts and records: the first line of the input is a layout, the
// second a record, the rest the lines of reads that continue over records.
// The layout is rendered with items read from the record and with extreme
// values, and read back from the record and from the record and the rest.
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "format/format.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Values {
  int i1 = 0, i2 = 0;
  double d1 = 0, d2 = 0, d3 = 0;
  std::string s;

  std::array<format::Target, 6> targets() { return {&i1, &d1, &s, &d2, &i2, &d3}; }
  std::array<format::Item, 6> items() const {
    return {i1, d1, std::string_view(s), static_cast<float>(d2), i2, d3};
  }
};

void render_all(const format::Layout& layout, const Values& v) {
  const auto items = v.items();
  format::render(layout, items);
  const std::array<format::Item, 9> extremes = {INT_MIN,
                                                std::numeric_limits<double>::quiet_NaN(),
                                                -kInf,
                                                1e300,
                                                -4.9e-324,
                                                FLT_MAX,
                                                std::string_view("text"),
                                                -0.0,
                                                0.5};
  format::render(layout, extremes);
  format::render(layout, {});
}

void read_all(const format::Layout& layout, std::string_view record, std::string_view rest) {
  Values v;
  format::read_fields_into(layout, record, v.targets());
  std::array<double, 8> numbers{};
  std::array<format::Target, 8> targets;
  for (std::size_t k = 0; k < numbers.size(); ++k) targets[k] = &numbers[k];
  format::read_fields_into(layout, record, targets);
  // Over the record and the rest, into single-precision targets too.
  float f1 = 0, f2 = 0;
  const std::array<format::Target, 8> over = {&v.i1, &f1, &v.s, &v.d2, &f2, &v.d3, &v.i2, &v.d1};
  bool first = true;
  const format::LineSource lines = [&]() -> std::optional<std::string> {
    if (first) {
      first = false;
      return std::string(record);
    }
    if (rest.empty()) return std::nullopt;
    return std::string(fuzz::take_line(rest));
  };
  format::read_fields_from_into(layout, lines, over);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzz::text_of(data, size);
  const std::string_view layout_text = fuzz::take_line(rest);
  const std::string_view record = fuzz::take_line(rest);

  // Free format, from the record alone and continued over the rest.
  Values v;
  format::read_list_into(record, v.targets());
  Values over;
  std::string_view list_rest = rest;
  const format::LineSource lines = [&list_rest]() -> std::optional<std::string> {
    if (list_rest.empty()) return std::nullopt;
    return std::string(fuzz::take_line(list_rest));
  };
  format::read_list_from(lines, over.targets());
  format::render_list(v.items(), 80);
  format::render_list(over.items(), 81);
  format::parse_real_field(record, v.i1 % 20);
  format::parse_int_field(record);

  std::optional<format::Layout> layout;
  try {
    layout = format::Layout::parse(layout_text);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  render_all(*layout, v);
  read_all(*layout, record, rest);
  return 0;
}
