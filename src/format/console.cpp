#include "format/console.h"

#include <string>

#include "core/errors.h"

namespace format {

void Console::record(std::string_view rec) {
  char control = rec.empty() ? ' ' : rec.front();
  std::string_view text = rec.empty() ? rec : rec.substr(1);
  switch (control) {
    case '+':
      out_ << '\r';
      column_ = 0;
      break;
    case '&':
      break;
    case '0':
      out_ << "\n\n";
      column_ = 0;
      break;
    case '1':
      out_ << "\n\f";
      column_ = 0;
      break;
    default:
      if (control >= '2' && control <= '9') {
        out_ << std::string(static_cast<std::size_t>(control - '0') + 1, '\n');
      } else {
        out_ << '\n';
      }
      column_ = 0;
      break;
  }
  put_visible(text);
}

void Console::put_visible(std::string_view text) {
  for (char c : text) {
    if (column_ == kWidth) {
      out_ << '\n';
      column_ = 0;
    }
    out_ << c;
    ++column_;
  }
}

std::optional<std::string> Console::read_line() {
  out_.flush();
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  column_ = 0;
  return std::string(chomp(line));
}

void Console::finish() {
  out_ << '\n';
  out_.flush();
  column_ = 0;
}

FileWriter::FileWriter(const std::string& path) : path_(path) {
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) throw core::FatalError("cannot create the file \"" + path + "\"");
}

FileWriter::~FileWriter() {
  if (file_.is_open()) file_.close();
}

void FileWriter::record(std::string_view rec) {
  file_ << rec << "\r\n";
  if (!file_) throw core::FatalError("cannot write to the file \"" + path_ + "\"");
}

void FileWriter::close() {
  if (!file_.is_open()) return;
  file_.close();
  if (file_.fail()) throw core::FatalError("cannot close the file \"" + path_ + "\"");
}

FileReader::FileReader(const std::string& path) : path_(path), file_(path, std::ios::binary) {
  if (!file_) throw core::FatalError("cannot open the file \"" + path + "\"");
}

std::optional<std::string> FileReader::next() {
  std::string line;
  if (!std::getline(file_, line)) return std::nullopt;
  ++line_;
  return std::string(chomp(line));
}

}  // namespace format
