// The table of 80 numbered values: 16 rows of 5, parameter number 10R + C at
// index 5R + C. Rows 0 to 5 are settable, rows 6 to 15 computed.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace params {

inline constexpr int kParameterCount = 80;
inline constexpr int kRowCount = 16;
inline constexpr int kSettableRows = 6;  // rows 0 to 5 accept edits

// Index of any integer n read as a parameter number: 5 (n div 10) + n mod 10,
// truncating division, so that a last digit of 5 to 9 reaches into the next
// row (17 addresses the entry of 22).
constexpr int index_of(int number) { return 5 * (number / 10) + number % 10; }
// Parameter number of table index i.
constexpr int number_of(int index) { return index % 5 + 10 * (index / 5); }
static_assert(index_of(21) == 11 && index_of(154) == 79 && index_of(17) == index_of(22));
static_assert(number_of(79) == 154 && number_of(11) == 21);

// True when number n addresses an entry of the table (0 to 154 with any last digit
// whose index stays below 80).
constexpr bool addresses_table(long long number) {
  return number >= 0 && number <= 154 && index_of(static_cast<int>(number)) < kParameterCount;
}

// True when n is the number of a parameter: row 0 to 15, column 0 to 4.
constexpr bool names_parameter(long long number) {
  return number >= 0 && number / 10 < kRowCount && number % 10 <= 4;
}
static_assert(names_parameter(154) && !names_parameter(25) && !names_parameter(155));

// The number 10R + C of one parameter, a type of its own so that a table
// index cannot stand in for it. A literal converts implicitly, and one that
// names no parameter (25, 155, -1) does not compile; a number that arrives at
// run time goes through `checked`.
class ParamNo {
 public:
  consteval ParamNo(int number) : number_(number) {
    if (!names_parameter(number)) throw "a parameter number has a row 0 to 15 and a column 0 to 4";
  }
  // The parameter number n, or nothing when n names no parameter.
  static constexpr std::optional<ParamNo> checked(long long number) {
    if (!names_parameter(number)) return std::nullopt;
    return ParamNo(Checked{}, static_cast<int>(number));
  }

  constexpr int number() const { return number_; }
  constexpr int index() const { return index_of(number_); }
  constexpr int row() const { return number_ / 10; }
  constexpr bool settable() const { return row() < kSettableRows; }

  friend constexpr bool operator==(ParamNo, ParamNo) = default;

 private:
  struct Checked {};
  constexpr ParamNo(Checked, int number) : number_(number) {}
  int number_;
};
static_assert(ParamNo(154).index() == 79 && ParamNo(42).index() == 22);
static_assert(ParamNo::checked(54)->settable() && !ParamNo::checked(60)->settable());
static_assert(!ParamNo::checked(25) && !ParamNo::checked(-10) && !ParamNo::checked(160));

class ParameterTable {
 public:
  // By parameter number (10R + C).
  double& par(ParamNo n) { return values_[static_cast<std::size_t>(n.index())]; }
  double par(ParamNo n) const { return values_[static_cast<std::size_t>(n.index())]; }

  // By table index (0 to 79).
  double& operator[](int index) { return values_.at(static_cast<std::size_t>(index)); }
  double operator[](int index) const { return values_.at(static_cast<std::size_t>(index)); }

  const std::array<double, kParameterCount>& values() const { return values_; }
  std::array<double, kParameterCount>& values() { return values_; }

 private:
  std::array<double, kParameterCount> values_{};
};

}  // namespace params
