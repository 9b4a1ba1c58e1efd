#include "run/pdf_export.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace run {

namespace {

// A relative name as ./name, so that a name beginning with "-" or "%" is not
// taken for an option or a device.
std::string as_path(const std::string& name) { return name.starts_with('/') ? name : "./" + name; }

// Ghostscript expands "%" in output names (page numbers): double it.
std::string literal_output(const std::string& name) {
  std::string out;
  for (char c : as_path(name)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// The child reads nothing from the console and writes nothing on it.
struct QuietChild {
  posix_spawn_file_actions_t actions;
  QuietChild() {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ~QuietChild() { posix_spawn_file_actions_destroy(&actions); }
  QuietChild(const QuietChild&) = delete;
  QuietChild& operator=(const QuietChild&) = delete;
};

// The converter's exit status once it has ended (-1 when a signal ended it).
int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string why_not_started(int error) {
  if (error == ENOENT) return "was not found";
  return "cannot be started (" + std::generic_category().message(error) + ")";
}

}  // namespace

PdfOutcome convert_to_pdf(const std::string& ps_file, const std::string& pdf_file,
                          const std::string& program) {
  std::error_code ignored;
  std::filesystem::remove(pdf_file, ignored);
  std::vector<std::string> args = {program,
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-sDEVICE=pdfwrite",
                                   "-sOutputFile=" + literal_output(pdf_file),
                                   "-f",
                                   as_path(ps_file)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  QuietChild quiet;
  pid_t child = 0;
  PdfOutcome outcome;
  const int error =
      posix_spawnp(&child, program.c_str(), &quiet.actions, nullptr, argv.data(), environ);
  if (error != 0) {
    outcome.status = PdfOutcome::Status::NotStarted;
    outcome.error = error;
    return outcome;
  }
  outcome.exit_status = wait_for(child);
  const bool written = outcome.exit_status == 0 && std::filesystem::exists(pdf_file, ignored);
  outcome.status = written ? PdfOutcome::Status::Written : PdfOutcome::Status::Failed;
  return outcome;
}

void export_pdf(const std::string& ps_file, const std::string& pdf_file,
                format::RecordSink& console, const std::string& program) {
  const PdfOutcome outcome = convert_to_pdf(ps_file, pdf_file, program);
  switch (outcome.status) {
    case PdfOutcome::Status::Written:
      console.write("(A)", "   PDF copy   ===>  " + pdf_file);
      break;
    case PdfOutcome::Status::NotStarted:
      console.write("(A)", "   No PDF: Ghostscript (" + program + ") " +
                               why_not_started(outcome.error) + "; the plot is in " + ps_file);
      break;
    case PdfOutcome::Status::Failed:
      console.write("(A)", "   No PDF: Ghostscript could not convert " + ps_file +
                               " (exit status " + std::to_string(outcome.exit_status) + ")");
      break;
  }
}

}  // namespace run
