/*
 * Replaces a named file only once its content is complete. Bytes are buffered, then written to a
 * temporary file created beside the rename target with exclusive creation, and commit() renames
 * that file over the target. The first failure's errno is kept in error_: later writes are
 * dropped, and commit removes the temporary file instead of renaming it. An object destroyed
 * without commit abandons its file.
 */
#include "format/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace format {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kNameAttempts = 16;  // fresh temporary names tried before giving up

// A temporary name beside `target`: the directory part, a dot, the file name,
// a dot and six random letters or digits.
std::string temporary_name(const std::string& target, std::random_device& random) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // For "out/run.txt" the name is "out/.run.txt." plus six characters; for "run.txt" it is
  // ".run.txt." plus six.
  const std::size_t slash = target.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(0, start) + "." + target.substr(start) + ".";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
  return name;
}

// The file a symbolic link at `path` names, so that the link stays a link;
// `path` itself otherwise.
std::string rename_target(const std::string& path) {
  std::error_code ec;
  // A status error counts as no link, so `path` itself is the target.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
  const auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : resolved.string();
}

}  // namespace

std::string FileStatus::reason() const { return std::generic_category().message(error); }

std::string FileStatus::failure_line() const {
  return "  File \"" + path + "\" not written: " + reason();
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(rename_target(path_)) {
  buffer_.reserve(kBufferSize);
  create();
}

OutputFile::~OutputFile() {
  if (!finished_) abandon();
}

void OutputFile::create() {
  if (path_.empty()) {
    fail(ENOENT);
    return;
  }
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = temporary_name(target_, random);
    // The mode before the umask, as for any new file.
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      return;
    }
    // EEXIST means the random name is taken and another is tried; any other error ends the
    // attempts.
    if (errno != EEXIST) break;
  }
  fail(errno);
}

void OutputFile::write(std::string_view bytes) {
  if (error_ != 0 || finished_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) flush();
}

void OutputFile::flush() {
  std::string_view rest = buffer_;
  while (!rest.empty() && error_ == 0) {
    // A partial write leaves the rest for the next loop, EINTR retries, and a write of zero bytes
    // is taken as EIO.
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      fail(EIO);
    } else if (errno != EINTR) {
      fail(errno);
    }
  }
  buffer_.clear();
}

void OutputFile::fail(int error) {
  // Only the first error is kept, and an errno of 0 becomes EIO so that a failure is never
  // recorded as success.
  if (error_ == 0) error_ = error == 0 ? EIO : error;
}

FileStatus OutputFile::commit() {
  if (!finished_) {
    finished_ = true;
    if (error_ == 0) flush();
    if (fd_ >= 0) {
      if (::close(fd_) != 0) fail(errno);
      fd_ = -1;
    }
    // The rename happens only when every write and the close succeeded.
    if (error_ == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    if (error_ == 0) {
      temporary_.clear();  // it is the file now
    } else {
      remove_temporary();
    }
  }
  return {path_, error_};
}

void OutputFile::abandon() {
  finished_ = true;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  remove_temporary();
  buffer_.clear();
}

void OutputFile::remove_temporary() {
  // temporary_ is empty after a successful commit or a failed create, so the finished file is
  // never unlinked.
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
}

}  // namespace format
