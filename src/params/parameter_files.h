// Setup files (read only) and the working file working$.par.
#pragma once

#include <string>
#include <string_view>

#include "format/format.h"
#include "format/output_file.h"
#include "params/base_name.h"
#include "params/parameter_table.h"

namespace params {

inline constexpr const char* kWorkingFileName = "working$.par";

// True when a file name (without its directory) names the working file, in
// lower or upper case as it is typed.
bool names_working_file(std::string_view name);

enum class SetupRead { Complete, EndedEarly };

// Reads rows 0 to 4 (and parameters 50, 51 when parameter 44 calls for them)
// from a setup file. Prints " Failed par reading, so defaults. Name remains."
// on `console` when the file ends early. A bad field, a file that is not an
// ordinary file or cannot be read, or a line of more than
// format::FileReader::kLongestLine characters throws core::FatalError naming
// the file (and the line).
SetupRead read_setup_file(const std::string& path, ParameterTable& p, format::RecordSink& console);

// Reads parameters 00 to 54 (30 values, free format). Fewer values, a bad
// value or a file that cannot be read throws core::FatalError naming the file
// (and the line).
void read_working_file(const std::string& path, ParameterTable& p);

// The working file of the run: working$.par in the directory part of the base
// name (its prefix), which is empty unless the setup came from a path.
std::string working_file_path(const BaseName& base);

// Prints the saving message and writes all 80 values in one free-format
// write. The file replaces the old one only when complete; a file that cannot
// be written is answered with one console line naming it and the reason.
// Whatever is written reads back: a value beyond the largest that 15 digits
// carry is written as that largest, and a table whose parameters 00 to 54 are
// not all finite is not saved (one console line; the status is EDOM).
format::FileStatus write_working_file(const std::string& path, const ParameterTable& p,
                                      format::RecordSink& console);

}  // namespace params
