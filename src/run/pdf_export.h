// A PDF copy of the plot page, made by Ghostscript's PDF writer run as a
// child process. The file names go to it as arguments of their own, never
// through a command processor.
#pragma once

#include <string>

#include "format/format.h"
#include "format/output_file.h"

namespace run {

// The converter program, looked up on the search path (PATH).
inline constexpr const char* kGhostscript = "gs";

struct PdfOutcome {
  enum class Status { Written, NotStarted, Failed, NotWritten };
  Status status = Status::Failed;
  int error = 0;            // NotStarted: why the program could not be started (errno)
  int exit_status = 0;      // Failed: the converter's exit status (-1: ended by a signal)
  format::FileStatus file;  // NotWritten: the PDF file could not be created or put in place
};

// Writes `pdf_file` from the PostScript file `ps_file`. The converter writes a
// temporary file beside `pdf_file`, which replaces an older copy only when
// the conversion succeeded; when it did not, the older copy is removed, so
// that no stale copy stands beside the new plot.
PdfOutcome convert_to_pdf(const std::string& ps_file, const std::string& pdf_file,
                          const std::string& program = kGhostscript);

// The PDF step after a plot page: converts `ps_file` and says on the console
// which file was written or, in one line, why there is none.
void export_pdf(const std::string& ps_file, const std::string& pdf_file,
                format::RecordSink& console, const std::string& program = kGhostscript);

// The PDF step after a plot page whose file was not written: no copy is made,
// an older copy is removed, and one console line says so.
void withdraw_pdf(const std::string& pdf_file, format::RecordSink& console);

}  // namespace run
