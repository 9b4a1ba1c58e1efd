/*
 * Writes program records to a terminal or a file and reads lines back, one record or line at a
 * time. Console turns each record's control character into line ends written before the record's
 * text and keeps the visible text of the current line in open_line_. Once a PromptedReader is set,
 * that text is held back and handed to the reader as its prompt. FileReader checks that the path
 * is an ordinary file both before and after opening it, then reads it in 64 KiB chunks, bounding
 * the length of every line.
 */
#include "format/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace format {

namespace {
constexpr std::size_t kReadSize = 1 << 16;
}  // namespace

void Console::record(std::string_view rec) {
  char control = rec.empty() ? ' ' : rec.front();
  // An empty record acts as a blank control with no text: it only starts a new line.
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
        // The digit gives the empty lines, plus one line end for the current line: '3' writes four
        // newlines.
        end_line(std::string(static_cast<std::size_t>(control - '0') + 1, '\n'));
      } else {
        end_line("\n");
      }
      break;
  }
  put_visible(text);
}

void Console::end_line(std::string_view ends) {
  // With a reader the open line was never written, so it goes out here, before its line end.
  if (reader_) out_ << open_line_;
  out_ << ends;
  open_line_.clear();
}

void Console::put_visible(std::string_view text) {
  for (char c : text) {
    // A line already holding 80 characters is ended, so the 81st starts a new one.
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

void FileWriter::record(std::string_view rec) {
  file_.write(rec);
  file_.write("\r\n");
}

FileReader::FileReader(const std::string& path, std::size_t kept) : path_(path), kept_(kept) {
  constexpr const char* kNotOrdinary = "is not an ordinary file";
  // A look at the name first: opening a FIFO would wait for a writer, and
  // opening a device may act on it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    problem_ = "cannot be opened: " + std::generic_category().message(errno);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    problem_ = kNotOrdinary;
    return;
  }
  // O_NONBLOCK keeps the open from waiting if the name now names a FIFO; the fstat below then
  // refuses it.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    problem_ = "cannot be opened: " + std::generic_category().message(errno);
    return;
  }
  // The name may have been replaced between the look and the open.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) problem_ = kNotOrdinary;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<char> FileReader::get() {
  if (at_ == buffer_.size()) {
    buffer_.resize(kReadSize);
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) problem_ = "cannot be read: " + std::generic_category().message(errno);
    // A read error and the end of the file both leave the buffer empty; only problem_ tells them
    // apart.
    buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    at_ = 0;
    if (buffer_.empty()) return std::nullopt;
  }
  return buffer_[at_++];
}

std::optional<std::string> FileReader::next() {
  if (failed() || fd_ < 0) return std::nullopt;
  std::string line;
  std::size_t length = 0;
  bool any = false;
  while (std::optional<char> c = get()) {
    any = true;
    if (*c == '\n') break;
    // Counts every character of the line, including those not kept.
    if (++length > kLongestLine) {
      problem_ = "has a line longer than " + std::to_string(kLongestLine) + " characters (line " +
                 std::to_string(line_ + 1) + ")";
      return std::nullopt;
    }
    // For kept = 10, a 10-character line ending in CR LF keeps 11 characters; chomp then drops the
    // CR, leaving 10.
    if (line.size() < kept_ + 1) line += *c;  // one more, for a CR before the line end
  }
  // A last line without a line end is still returned.
  if (!any || failed()) return std::nullopt;
  ++line_;
  line = std::string(chomp(line));
  if (line.size() > kept_) line.resize(kept_);
  return line;
}

}  // namespace format
