// The table of 80 numbered values: 16 rows of 5, parameter number 10R + C at
// index 5R + C. Rows 0 to 5 are settable, rows 6 to 15 computed.
#pragma once

#include <array>

namespace params {

inline constexpr int kParameterCount = 80;
inline constexpr int kRowCount = 16;
inline constexpr int kSettableRows = 6;  // rows 0 to 5 accept edits

// Index of parameter number n: 5 (n div 10) + n mod 10, truncating division.
constexpr int index_of(int number) { return 5 * (number / 10) + number % 10; }
// Parameter number of table index i.
constexpr int number_of(int index) { return index % 5 + 10 * (index / 5); }
static_assert(index_of(21) == 11 && index_of(154) == 79 && index_of(17) == index_of(22));
static_assert(number_of(79) == 154 && number_of(11) == 21);

// True when number n addresses an entry of the table (0 to 154 with any last digit
// whose index stays below 80).
constexpr bool addresses_table(int number) {
  return number >= 0 && index_of(number) < kParameterCount;
}

// True when n is the number of a parameter: row 0 to 15, column 0 to 4.
constexpr bool names_parameter(int number) {
  return number >= 0 && number / 10 < kRowCount && number % 10 <= 4;
}
static_assert(names_parameter(154) && !names_parameter(25) && !names_parameter(155));

class ParameterTable {
 public:
  // By parameter number (10R + C). The number must address the table.
  double& par(int number) { return values_.at(static_cast<std::size_t>(index_of(number))); }
  double par(int number) const { return values_.at(static_cast<std::size_t>(index_of(number))); }

  // By table index (0 to 79).
  double& operator[](int index) { return values_.at(static_cast<std::size_t>(index)); }
  double operator[](int index) const { return values_.at(static_cast<std::size_t>(index)); }

  const std::array<double, kParameterCount>& values() const { return values_; }
  std::array<double, kParameterCount>& values() { return values_; }

 private:
  std::array<double, kParameterCount> values_{};
};

}  // namespace params
