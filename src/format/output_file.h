// Output files that are either complete or not there: every file the program
// writes goes through OutputFile, which writes a new temporary file in the
// same directory and renames it over the named file only when every write
// and the close have succeeded.
#pragma once

#include <string>
#include <string_view>

namespace format {

// How writing one file ended: complete, or why not in the system's words.
struct FileStatus {
  std::string path;
  int error = 0;  // the errno of the first failure; 0 when the file is complete

  bool ok() const { return error == 0; }
  explicit operator bool() const { return ok(); }
  // The system's text for the error ("No space left on device").
  std::string reason() const;
  // The one console line for a file that was not written.
  std::string failure_line() const;
};

// A file that replaces `path` only when complete. The bytes go to a fresh
// temporary file beside `path` (a name starting with a dot); commit() writes
// what is buffered, closes the file, checking both, and renames it over
// `path`. On a failure, and when the object ends uncommitted, the temporary
// file is removed and `path` stays as it was. After the first failure nothing
// more is written; the failure is kept for commit() to report.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Puts the file in place; the status of the whole file. Later calls return
  // the same status.
  FileStatus commit();
  // Removes the temporary file; `path` stays as it was.
  void abandon();

  const std::string& path() const { return path_; }
  // The temporary file, for a child program that writes the content itself
  // (empty when it could not be created).
  const std::string& temporary_path() const { return temporary_; }
  bool failed() const { return error_ != 0; }

 private:
  void create();
  void flush();
  void fail(int error);
  void remove_temporary();

  std::string path_;
  std::string target_;  // where the rename goes: `path`, or the file a symbolic link names
  std::string temporary_;
  std::string buffer_;
  int fd_ = -1;
  int error_ = 0;
  bool finished_ = false;
};

}  // namespace format
