/*
 * Escapes text for messages: printable() walks the bytes once, copying printable ASCII, writing
 * tab, line feed and carriage return as two-character escapes, copying a whole sequence that
 * utf8_length accepts, and writing any other byte as \xNN. utf8_length decodes the sequence and
 * rejects overlong forms, surrogates, C1 controls and values above U+10FFFF.
 */
#include "format/printable.h"

#include <cstddef>

namespace format {

namespace {

unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool continuation(std::string_view text, std::size_t i) {
  // The bounds test makes a sequence cut off at the end of the text fail instead of reading past
  // it.
  return i < text.size() && (byte_at(text, i) & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence of a printable character that
// starts at i (a byte of 0x80 or above), or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const unsigned char b = byte_at(text, i);
  std::size_t n = 0;
  unsigned int code = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, code = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, code = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, code = b & 0x07u;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (!continuation(text, i + k)) return 0;
    code = (code << 6) | (byte_at(text, i + k) & 0x3Fu);
  }
  // Two-byte overlong forms need no test here, since their lead bytes C0 and C1 are already
  // refused above.
  const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool control = code <= 0x9F;  // U+0080 to U+009F: the C1 controls
  if (overlong || surrogate || control || code > 0x10FFFF) return 0;
  return n;
}

void append_hex(std::string& out, unsigned char b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0x0F];
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = byte_at(text, i);
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++i;
    } else if (b == '\t' || b == '\n' || b == '\r') {
      out += b == '\t' ? "\\t" : b == '\n' ? "\\n" : "\\r";
      ++i;
    } else if (const std::size_t n = b >= 0x80 ? utf8_length(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      append_hex(out, b);
      ++i;
    }
  }
  return out;
}

}  // namespace format
