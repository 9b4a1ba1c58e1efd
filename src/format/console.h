// The console and file record sinks.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "format/format.h"
#include "format/output_file.h"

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
// The file replaces an existing one only when it is complete (OutputFile):
// a file that cannot be created or written is reported by close(), never
// thrown, and leaves the old file as it was.
class FileWriter : public RecordSink {
 public:
  explicit FileWriter(const std::string& path) : file_(path) {}

  void record(std::string_view rec) override;
  int list_limit() const override { return 80; }
  // Completes the file and puts it in place; later calls return the same
  // status.
  [[nodiscard]] FileStatus close() { return file_.commit(); }
  const std::string& path() const { return file_.path(); }
  // A write, or the creation of the file, has failed already.
  bool failed() const { return file_.failed(); }

 private:
  OutputFile file_;
};

// Reads a text file line by line, accepting LF or CR LF line ends. Only an
// ordinary file is opened (a directory, a device or a FIFO is refused before
// it is opened). A line is held to its first `kept` characters, the rest of
// it is skipped, and a line longer than kLongestLine characters stops the
// reading as a failure, so that no file makes the reading endless.
class FileReader {
 public:
  static constexpr std::size_t kLongestLine = 4096;

  // Opens `path`; when it cannot, failure() says why.
  explicit FileReader(const std::string& path, std::size_t kept = kLongestLine);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The next line (without its line end); nullopt at the end of the file
  // and after a failure.
  std::optional<std::string> next();
  // Why the file could not be opened or read, after its name ("is not an
  // ordinary file"); empty while all is well.
  const std::string& problem() const { return problem_; }
  bool failed() const { return !problem_.empty(); }
  // The whole sentence: "the file "name" " and the problem.
  std::string failure() const { return "the file \"" + path_ + "\" " + problem_; }
  int line_number() const { return line_; }
  const std::string& path() const { return path_; }
  LineSource source() {
    return [this] { return next(); };
  }

 private:
  // The next byte of the file; nullopt at its end or on a read error.
  std::optional<char> get();

  std::string path_;
  std::size_t kept_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t at_ = 0;
  std::string problem_;
  int line_ = 0;
};

}  // namespace format
