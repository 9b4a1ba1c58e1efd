// The console and file record sinks.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "format/format.h"

namespace format {

// The console: the first character of every record is a control character
// (blank: new line; 0: one empty line; 1: new page; 2-9: that many empty
// lines; +: overprint; &: continue the line). The line end a record asks for
// is written when the record starts, so a prompt stays open for the typed
// line. Lines are broken before the 81st visible character.
class Console : public RecordSink {
 public:
  static constexpr int kWidth = 80;
  // Reads one line (without its line end) after showing `prompt`, the open
  // line's text; nullopt at the end of the input.
  using PromptedReader = std::function<std::optional<std::string>(const std::string& prompt)>;

  Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  void record(std::string_view rec) override;
  int list_limit() const override { return kWidth + 1; }

  // Reads one line (without its line end); nullopt at the end of the input.
  std::optional<std::string> read_line();
  // Ends the current line (at program end).
  void finish();

  // Lines are read through `reader` from now on. The open line is then held
  // back until its line end or the next read, which hands it to the reader to
  // show as its prompt, so that a line editor can redraw it. Text already on
  // the open line when the reader is set is not part of the prompt.
  void read_through(PromptedReader reader);
  // The visible characters written since the last line end.
  const std::string& open_line() const { return open_line_; }

  std::ostream& stream() { return out_; }

 private:
  void put_visible(std::string_view text);
  // Writes the held open line, then `ends`, and starts a new open line.
  void end_line(std::string_view ends);

  std::istream& in_;
  std::ostream& out_;
  PromptedReader reader_;
  std::string open_line_;
};

// A text file whose records end with CR LF and keep their first character.
// Opening replaces an existing file; failure to create it is fatal.
class FileWriter : public RecordSink {
 public:
  explicit FileWriter(const std::string& path);
  ~FileWriter() override;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void record(std::string_view rec) override;
  int list_limit() const override { return 80; }
  void close();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::ofstream file_;
};

// Reads a text file line by line, accepting LF or CR LF line ends.
class FileReader {
 public:
  // Throws core::FatalError when the file cannot be opened.
  explicit FileReader(const std::string& path);
  std::optional<std::string> next();
  int line_number() const { return line_; }
  const std::string& path() const { return path_; }
  LineSource source() {
    return [this] { return next(); };
  }

 private:
  std::string path_;
  std::ifstream file_;
  int line_ = 0;
};

}  // namespace format
