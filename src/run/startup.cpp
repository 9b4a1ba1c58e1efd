#include "run/startup.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/version.h"
#include "format/printable.h"
#include "geometry/geometry.h"
#include "params/output_paths.h"
#include "params/parameter_files.h"
#include "params/table_display.h"
#include "run/typed_line.h"

namespace run {

namespace {

constexpr std::size_t kLineLength = 80;  // input line and command-line tail
constexpr std::size_t kLabelLength = 8;
constexpr int kCustomSlot = 10;     // the slot of a typed or command-line name
constexpr int kNameScanEnd = 76;    // last column searched for the end of a name
constexpr int kFallbackLength = 5;  // RT80_, RT100, ...

constexpr std::string_view kHelp[] = {
    " To set new value for a parameter type-in its number followed by space or comma and the "
    "value. E.g., to set 0.7504m for feed leftward offset (in y coordinate)  type \"21 .7504\" "
    "(without quotes), where 21 signifies row (#) 2 and column #1.",
    " \"520,5.,.75 3 -.2,+.1\" set values for 5 consecutive parameters (20 to 24).",
    " \"-21,140 [step]\" attempt to minimize par. No 140 wrt No 21 [search increment;     default "
    "is 0.1 m or deg]. Par. No alone: show 6 significant digits of value.",
    " \"o\" optimize (for maximum gain) offsets in feed's Z and its pattern squints.",
    " \"p #i\" pointing and gain change due to par. No #i (e.g. 20 for feed X-offset).",
    " \"m [11]\" secondary mirror angular shape as seen by feed [11 lateral sections].",
    " \"$ [ijk]\" save all current parameters into the .par file (read on $ at start);    if any "
    "of i, j or k equals 1, save amplitudes (i=1), power pattern (j=1) and/   /or residua (k=1) "
    "into the .dat, .pat and/or .res file, respectively.",
    " \"a\" show classical approximations for feed offset gain losses and beam rates.",
    " \"c\" clear all the 10 offsets (par. 1i and 2i, where i assumes values 0 to 4).",
    " \"g[n]\" write .ps and .txt output files [*0 power, *1 voltage, 0* full, 1* 1%].",
    " \"ENTER\" evaluate (on change) and display derived parameters for current setup.",
};
constexpr std::string_view kHelpQuit = " \"q\" quit this session. ";
constexpr std::string_view kHelpTabs = "\t\t";
constexpr std::string_view kHelpAgain = " \"?\" or \"h\" print this help.";

// Where the setup comes from once the tail or the prompt has been looked at.
enum class Source { Prompt, SetupFile, WorkingFile };

struct StartState {
  std::string line = std::string(kLineLength, ' ');  // the tail, later the typed line
  int selected = kCustomSlot;
  bool named = false;  // the command line named the setup file
};

// The text cut or blank-padded to n characters.
std::string fit(std::string_view text, std::size_t n) {
  std::string out(text.substr(0, std::min(n, text.size())));
  out.resize(n, ' ');
  return out;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// A backslash or, on this platform, a slash ends the directory part of a path.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// True when a regular file of that name exists; a name that cannot be a file
// counts as not existing.
bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// The text without its trailing blanks.
std::string trimmed(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The file the base name buffer names: the buffer without its trailing blanks.
std::string file_name(const params::BaseName& base) { return trimmed(base.buffer); }

std::string& slot(SetupLabels& labels, int n) {
  return labels.slot[static_cast<std::size_t>(n - 1)];
}

// The output name used when no setup file names the run: RT and parameter 00
// rounded half away from zero, as RTnn_ below 100 and RTnnn (mod 1000) above.
std::string fallback_name(double dish_diameter) {
  const double n = std::round(dish_diameter);
  if (n >= 100.0) {
    // A value beyond any integer shows as asterisks.
    const int rest = std::isfinite(n) ? static_cast<int>(std::fmod(n, 1000.0)) : 1000;
    return format::record("('RT',I3.3)", rest);
  }
  // Anything below -99 (NaN included) overflows I2.2 like -99 does.
  const int small = n > -100.0 ? static_cast<int>(n) : -100;
  return format::record("(A,I2.2,'_')", "RT", small);
}

void use_fallback_name(params::BaseName& base, double dish_diameter) {
  base.label_length = kFallbackLength;
  base.base_end = base.prefix_length + kFallbackLength + 1;
  base.write_from(base.prefix_length + 1, fallback_name(dish_diameter));
}

void write_banner(format::RecordSink& console) {
  console.write("(/,/,/,T11,A,/)", "GEOMETRY AND OPTICAL PROPERTIES OF CASSEGRAIN RADIO TELESCOPE");
  console.write("(T21,A,/)",
                "Kavrel v. " + std::string(core::kVersion) + " (last revised Sep 14, 2005)");
}

// The command-line tail: a path whose last separator is at column i (0 for a
// file of the current directory) names a setup file (or the working file) and
// fixes the base name; a tail without a separator that names no file is
// dropped. A path longer than 80 characters is kept whole.
Source take_tail(const std::string& tail, StartState& s, params::BaseName& base,
                 SetupLabels& labels, format::RecordSink& console) {
  s.line = fit(tail, std::max(kLineLength, tail.size() + 1));
  if (is_blank(s.line)) return Source::Prompt;
  const auto last = std::find_if(s.line.rbegin(), s.line.rend(), is_separator);
  const int i = static_cast<int>(s.line.rend() - last);  // column of the separator
  if (i == 0 && !file_exists(trimmed(s.line))) {
    console.list(" Dropped ", format::printable(s.line.substr(0, 20)),
                 "... unrecognized. Ignoring it.");
    return Source::Prompt;
  }
  const int scan_end = std::max(kNameScanEnd, static_cast<int>(tail.size()) + 1);
  int j = i + 1 > scan_end ? i : scan_end;
  for (int col = i + 1; col <= scan_end; ++col) {
    const char c = s.line[static_cast<std::size_t>(col - 1)];
    if (c == ' ' || c == '.') {
      j = col;
      break;
    }
  }
  base.prefix_length = i;
  base.base_end = j;
  base.label_length = j - i - 1;
  slot(labels, kCustomSlot) = fit(
      s.line.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(std::max(j - i - 1, 0))),
      kLabelLength);
  base.buffer = s.line;
  s.named = true;
  const std::string name = fit(std::string_view(s.line).substr(static_cast<std::size_t>(i)), 12);
  if (params::names_working_file(name)) return Source::WorkingFile;
  return Source::SetupFile;
}

std::string prompt_text(const SetupLabels& labels) {
  const auto part = [&](int n, std::size_t width) {
    return fit(labels.slot[static_cast<std::size_t>(n - 1)], width);
  };
  return "  Enter 1 to 6 (" + part(1, 7) + part(2, 5) + part(3, 5) + part(4, 6) + part(5, 6) +
         part(6, 5) +
         "), *filename (.par extension    assumed!), $ (last saved setup), or ENTER for "
         "defaults: ";
}

// Acts on the line typed at the setup prompt; nullopt asks for the prompt again.
std::optional<Source> act_on_line(StartState& s, params::BaseName& base, SetupLabels& labels,
                                  format::RecordSink& console) {
  if (is_blank(s.line)) return Source::SetupFile;
  if (s.line.front() == '$') {
    if (file_exists(params::kWorkingFileName)) {
      base.write_from(1, params::kWorkingFileName);
      return Source::WorkingFile;
    }
    console.list("  Cannot find the saved parameter file! ");
    return std::nullopt;
  }
  if (s.line.front() == '*') {
    s.selected = kCustomSlot;
    slot(labels, kCustomSlot) = fit(std::string_view(s.line).substr(1), kLabelLength);
    return Source::SetupFile;
  }
  int n = s.selected;
  if (!format::read_list(s.line, n)) {
    console.list("  Please enter a number 1 to 10, *name, $ or ENTER.");
    return std::nullopt;
  }
  s.selected = std::clamp(n, 1, kCustomSlot);
  return Source::SetupFile;
}

// The source the user chose, or nothing when the console input ended first.
std::optional<Source> prompt(format::Console& console, StartState& s, params::BaseName& base,
                             SetupLabels& labels) {
  for (;;) {
    console.write("(A)", prompt_text(labels));
    auto typed = console.read_line();
    if (!typed) return std::nullopt;
    std::optional<std::string> line = typed_columns(*typed);
    if (!line) {
      console.list("  Line ignored: ", too_long(*typed), ".");
      continue;
    }
    s.line = *line;
    if (auto source = act_on_line(s, base, labels, console)) return *source;
  }
}

// The length of the selected label: its last non-blank character from
// position 2 on; a label of at most one character becomes RT.
int label_length(std::string& label) {
  label = fit(label, kLabelLength);
  for (int k = static_cast<int>(kLabelLength); k >= 2; --k) {
    if (label[static_cast<std::size_t>(k - 1)] != ' ') return k;
  }
  label = fit("RT", kLabelLength);
  return 2;
}

// Defaults, then the setup file of the selected slot (or of the command-line
// path) over them; without that file, the fallback name.
void load_setup(const StartState& s, pattern::Model& m, SetupLabels& labels,
                format::RecordSink& console) {
  params::load_defaults(m.params);
  std::string& label = slot(labels, s.selected);
  const int k = label_length(label);
  const std::string shown = label.substr(0, static_cast<std::size_t>(k));
  if (!s.named) {
    m.base.write_from(1, shown + ".par");
    m.base.label_length = k;
    m.base.base_end = k + 1;
  }
  // A setup file named on the command line must be read: one that is missing
  // or cannot be read ends the run.
  const std::string name = file_name(m.base);
  if (s.named || file_exists(name)) {
    params::read_setup_file(name, m.params, console);
    return;
  }
  use_fallback_name(m.base, m.params.par(0));
  const std::string named = m.base.head(m.base.base_end - 1);
  if (is_blank(s.line)) {
    console.list("  Defaults assumed. Name: ", format::printable(named));
  } else {
    console.list("  Cannot find ", format::printable(shown), ".par par",
                 "ameter file!  Defaults assumed. Name: ", format::printable(named));
  }
}

void load_working(pattern::Model& m) {
  params::read_working_file(file_name(m.base), m.params);
  use_fallback_name(m.base, m.params.par(0));
}

}  // namespace

void HELPCOMM(format::RecordSink& console) {
  for (std::string_view text : kHelp) console.list(text);
  console.list(kHelpQuit, kHelpTabs, kHelpAgain);
}

StartUp start_up(const std::string& tail, format::Console& console, pattern::Model& m,
                 SetupLabels& labels) {
  write_banner(console);
  HELPCOMM(console);
  console.list();

  StartState s;
  m.base.prefix_length = 0;
  Source source = take_tail(tail, s, m.base, labels, console);
  if (source == Source::Prompt) {
    const std::optional<Source> chosen = prompt(console, s, m.base, labels);
    if (!chosen) return StartUp::InputEnded;
    source = *chosen;
  }
  if (source == Source::SetupFile) {
    load_setup(s, m, labels, console);
  } else {
    load_working(m);
  }

  m.base.write_from(m.base.base_end, params::kPlotExtension);
  if (!geometry::recompute_aperture_height(m.params)) {
    console.list("  Parameter 42 not computed: parameters 00 to 02 give no finite height.");
  }
  return StartUp::Ready;
}

}  // namespace run
