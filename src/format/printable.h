// Text that came from outside the program (a typed line, a file name) as a
// message shows it: bytes that a terminal would act on instead of showing
// are written as escapes, so that a message never moves the cursor, clears
// the screen or switches the character set.
#pragma once

#include <string>
#include <string_view>

namespace format {

// Tab, line feed and carriage return become \t, \n and \r; every other
// control byte, DEL, a byte that is not part of a valid UTF-8 sequence and
// the two bytes of a UTF-8 control character (U+0080 to U+009F) become \xNN
// (two upper-case hex digits). Printable ASCII and valid UTF-8 characters
// stay as they are.
std::string printable(std::string_view text);

}  // namespace format
