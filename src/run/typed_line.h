// A line typed at one of the dialogue's prompts, as the dialogue reads it:
// 80 columns, a tab read as a blank, and a longer line refused whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace run {

inline constexpr std::size_t kTypedColumns = 80;

// The columns of a typed line (without its line end), blank-padded to 80,
// with every tab read as a blank. nullopt when the line holds more than 80
// columns before its trailing blanks and tabs: such a line is never cut and
// then read.
std::optional<std::string> typed_columns(std::string_view typed);

// What the dialogue says of a line that typed_columns refuses.
std::string too_long(std::string_view typed);

}  // namespace run
