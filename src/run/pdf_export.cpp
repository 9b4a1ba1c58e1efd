/*
 * Makes a PDF copy of the PostScript plot by spawning Ghostscript with posix_spawnp, with its
 * standard streams on /dev/null, and waiting for it to end. Ghostscript writes into the temporary
 * path of a format::OutputFile, and commit puts that file in place only after a zero exit status
 * and a non-empty output. convert_to_pdf reports a status together with the errno, exit status or
 * file status behind it. export_pdf turns each status into one console line, and withdraw_pdf
 * covers a plot that was not written. Every failure path abandons the temporary and removes
 * `pdf_file`.
 */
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
  // as_path runs first, so "%x" becomes "./%%x" and "/a%b" becomes "/a%%b".
  std::string out;
  for (char c : as_path(name)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// The child reads nothing from the console and writes nothing on it.
struct QuietChild {
  // Each of the child's three standard streams is opened on /dev/null. Copying is deleted because
  // two copies would both destroy the same actions.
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
  // waitpid is retried while a signal interrupts it (EINTR). Any other error gives -1, the same
  // value as a child ended by a signal.
  while (waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string why_not_started(int error) {
  // posix_spawnp reports ENOENT when the program is not on the search path.
  if (error == ENOENT) return "was not found";
  return "cannot be started (" + std::generic_category().message(error) + ")";
}

}  // namespace

PdfOutcome convert_to_pdf(const std::string& ps_file, const std::string& pdf_file,
                          const std::string& program) {
  PdfOutcome outcome;
  format::OutputFile pdf(pdf_file);
  // Removing `pdf_file` as well as abandoning the temporary keeps an older copy from standing
  // beside a new plot. The remove error is ignored, for example when there was no older copy.
  const auto fail = [&](PdfOutcome::Status status) {
    pdf.abandon();
    std::error_code ignored;
    std::filesystem::remove(pdf_file, ignored);
    outcome.status = status;
    return outcome;
  };
  // commit is called here only to fill `outcome.file`, whose reason() the NotWritten console line
  // prints.
  if (pdf.failed()) {
    outcome.file = pdf.commit();
    return fail(PdfOutcome::Status::NotWritten);
  }
  // -dSAFER restricts the file access of the PostScript program, -dBATCH and -dNOPAUSE let
  // Ghostscript exit without waiting between pages, and -f marks the next argument as the input
  // file.
  std::vector<std::string> args = {program,
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-sDEVICE=pdfwrite",
                                   "-sOutputFile=" + literal_output(pdf.temporary_path()),
                                   "-f",
                                   as_path(ps_file)};
  // argv points into the strings of `args`, so `args` must outlive the spawn. The array ends with
  // a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  QuietChild quiet;
  pid_t child = 0;
  // posix_spawnp looks `program` up on PATH and returns an error number instead of setting errno.
  const int error =
      posix_spawnp(&child, program.c_str(), &quiet.actions, nullptr, argv.data(), environ);
  if (error != 0) {
    outcome.error = error;
    return fail(PdfOutcome::Status::NotStarted);
  }
  outcome.exit_status = wait_for(child);
  std::error_code ec;
  const auto size = std::filesystem::file_size(pdf.temporary_path(), ec);
  // An exit status of 0 with a missing or empty file still counts as Failed.
  if (outcome.exit_status != 0 || ec || size == 0) return fail(PdfOutcome::Status::Failed);
  outcome.file = pdf.commit();
  if (!outcome.file) return fail(PdfOutcome::Status::NotWritten);
  outcome.status = PdfOutcome::Status::Written;
  return outcome;
}

// Each status gives exactly one console line. NotStarted names the plot file, which stays usable
// without the PDF.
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
    case PdfOutcome::Status::NotWritten:
      console.write("(A)",
                    "   No PDF: " + pdf_file + " cannot be written: " + outcome.file.reason());
      break;
  }
}

void withdraw_pdf(const std::string& pdf_file, format::RecordSink& console) {
  std::error_code ignored;
  // remove returns true only when a file existed and was removed, so the line mentions the older
  // copy only in that case.
  const bool removed = std::filesystem::remove(pdf_file, ignored);
  console.write("(A)",
                "   No PDF: the plot file was not written" +
                    (removed ? "; the older copy " + pdf_file + " is removed" : std::string()));
}

}  // namespace run
