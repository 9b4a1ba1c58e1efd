// The operations of other subsystems that the dialogue and the cycle call,
// each behind one seam: the dialogue can run on a stand-in evaluation, and
// the program wires the real operations in one place. A seam left empty is an
// operation that is not there yet: its caller prints one line saying so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "format/console.h"
#include "format/format.h"
#include "format/output_file.h"
#include "optimise/offsets_and_pointing.h"
#include "output/cycle_values.h"
#include "params/output_paths.h"
#include "params/parameter_table.h"
#include "pattern/evaluation.h"
#include "rays/feed_array.h"

namespace run {

struct Operations {
  // The feed-array dialogue when one is due before an evaluation; it tells
  // when the console input ended in it.
  std::function<rays::FeedDialogueEnd()> feed_dialogue;
  // One evaluation of the current parameters (RTPATTERN): its notes or its
  // refusal, which the dialogue shows.
  optimise::TrialEvaluation evaluate;
  // The classical approximations (FORMULAE), written on the report channel.
  std::function<void(format::RecordSink& channel)> formulae;
  // The subreflector as the feed sees it (SUBSHAPE), with the number of diameters.
  std::function<void(int diameters, format::RecordSink& console)> subshape;
  // Minimises one parameter by walking another (OPTIMIZE); every trial point
  // is one call of the evaluator.
  optimise::Minimiser optimize;
  // The aperture, pattern and residue data files (OUTPUTARR) for the ijk code.
  std::function<void(int code, int ray_count, int pattern_points, format::RecordSink& console)>
      outputarr;
  // The report records, on the report the cycle opened.
  std::function<void(format::RecordSink& report, const output::CycleValues& values,
                     const pattern::EvaluationResult& results)>
      write_report;
  // The plot page: replaces the file `plot_path` and may add records to the
  // open report; says a failure on the console in one line and returns how
  // the plot file ended. The cycle closes the report afterwards.
  std::function<format::FileStatus(const std::string& plot_path, format::RecordSink& report,
                                   format::RecordSink& console, const output::CycleValues& values,
                                   const pattern::EvaluationResult& results)>
      plot_page;
  // Run after each plot page, when set (the PDF copy of the plot file), with
  // the pass's files and whether the plot file was just written.
  std::function<void(const params::OutputPaths& paths, format::RecordSink& console,
                     bool plot_written)>
      export_plot;
};

// The line printed in place of an operation that is not there yet.
inline void not_available(format::RecordSink& console, std::string_view what) {
  console.write("(A)", "  (" + std::string(what) + " not available yet)");
}

}  // namespace run
