#include "format/console.h"

#include <string>
#include <utility>

#include "core/errors.h"

namespace format {

void Console::record(std::string_view rec) {
  char control = rec.empty() ? ' ' : rec.front();
  std::string_view text = rec.empty() ? rec : rec.substr(1);
  switch (control) {
    case '+':
      end_line("\r");
      break;
    case '&':
      break;
    case '0':
      end_line("\n\n");
      break;
    case '1':
      end_line("\n\f");
      break;
    default:
      if (control >= '2' && control <= '9') {
        end_line(std::string(static_cast<std::size_t>(control - '0') + 1, '\n'));
      } else {
        end_line("\n");
      }
      break;
  }
  put_visible(text);
}

void Console::end_line(std::string_view ends) {
  if (reader_) out_ << open_line_;
  out_ << ends;
  open_line_.clear();
}

void Console::put_visible(std::string_view text) {
  for (char c : text) {
    if (open_line_.size() == static_cast<std::size_t>(kWidth)) end_line("\n");
    open_line_ += c;
    if (!reader_) out_ << c;
  }
}

std::optional<std::string> Console::read_line() {
  out_.flush();
  std::optional<std::string> line;
  if (reader_) {
    line = reader_(open_line_);
    open_line_.clear();  // the reader has shown it
  } else if (std::string typed; std::getline(in_, typed)) {
    line = std::move(typed);
  }
  if (!line) return std::nullopt;
  open_line_.clear();
  return std::string(chomp(*line));
}

void Console::read_through(PromptedReader reader) {
  end_line("");  // what is open stays on the screen as it is
  reader_ = std::move(reader);
}

void Console::finish() {
  end_line("\n");
  out_.flush();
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
