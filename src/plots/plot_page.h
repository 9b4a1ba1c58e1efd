// The pattern plot page: one PostScript page per output pass with the
// pattern as a stack of cuts (hidden lines removed), the residual pattern
// when a reference pattern is in use, and the aperture as the ray trace sees
// it. The page adds the two central sections of the residua to the report
// that the caller opened; the caller closes it and then names both files
// (announce_files).
//
// Decisions of our own:
// - The plot file replaces its old file only when complete
//   (format::OutputFile); a plot file that cannot be written is answered with
//   one console line naming it and the system's reason, and the report still
//   receives its records. "See files" is printed only when both files are in
//   place.
// - Cuts that the curve drawer refuses (more than 301 samples) are left off
//   the page with one console line; the rest of the page is drawn.
// - A negative magnification (a negative plot mode with a tens digit) scales
//   by its magnitude, so no square root of a negative factor is taken.
// - A single cut (Nv = 0) is lifted and scaled as if Nv were 1, and a peak
//   power that is not positive scales the page as a peak of 1, so that no
//   coordinate becomes infinite or undefined.
#pragma once

#include <span>
#include <string>

#include "format/console.h"
#include "format/format.h"
#include "format/output_file.h"
#include "output/cycle_values.h"
#include "pattern/evaluation.h"
#include "pattern/model.h"
#include "plots/curve_drawer.h"
#include "postscript/plot_writer.h"

namespace plots {

// The plot mode n given with "g", decoded with truncating division and a
// remainder of the sign of n.
struct PlotMode {
  bool voltage = false;   // n mod 10 not 0: square roots of the power
  int magnification = 0;  // m = (n mod 1000) div 10; 0 draws the full pattern
  int curve_mode = -2;    // n div 1000 - 2, handed to GRAPH
};
PlotMode decode_plot_mode(int n);

// The console record that names the plot file and the report of a pass,
// once both are in place.
void announce_files(const std::string& plot_path, format::RecordSink& console);

// The page composer with the plot writer and the curve drawer it draws
// through; both keep their state from one output pass to the next.
class PlotPage {
 public:
  // `console` receives the plot writer's own console records; `clock` gives
  // the plot file's creation date.
  explicit PlotPage(format::RecordSink& console,
                    postscript::Clock clock = postscript::local_time_now);
  PlotPage(const PlotPage&) = delete;
  PlotPage& operator=(const PlotPage&) = delete;

  // Replaces the file `plot_path` with the page of the current evaluation
  // and adds the residua's central sections to `report` when the lower panel
  // is drawn; the report stays open for its owner. The model, the values and
  // the results are only read. Returns how the plot file ended; a failure has
  // been said on `console` in one line.
  format::FileStatus compose(const pattern::Model& m, const output::CycleValues& values,
                             const pattern::EvaluationResult& results, const std::string& plot_path,
                             format::RecordSink& report, format::RecordSink& console);

 private:
  struct Pass;

  void draw_upper_frame(Pass& s);
  void draw_pattern_stack(Pass& s);
  void draw_central_cut(Pass& s);
  void draw_title_and_axes(const Pass& s);
  void draw_beam_width_marks(Pass& s);
  void draw_lower_panel(Pass& s, format::RecordSink& report);
  void write_residue_sections(const Pass& s, format::RecordSink& report);
  void draw_residual_stack(Pass& s, const std::vector<core::Stored>& lifted, double y_scale,
                           double cut_step);
  void draw_lower_texts(const Pass& s, double y_scale, double gain, double d);
  void draw_scale_bar(const Pass& s, double y_scale, double gain, double d);
  void draw_inset(Pass& s, format::RecordSink& console);
  void draw_ray_dots(Pass& s, core::Stored sigma, format::RecordSink& console);
  // GRAPH with the pass's grid and curve mode; a refusal is remembered.
  void graph(Pass& s, std::span<const core::Stored> x, std::span<const core::Stored> y,
             std::span<const core::Stored> e, double x0, double y0, double ys);
  void reset_horizon();
  // PLOT with coordinates in double precision, narrowed to the writer's.
  void pen(double x, double y, int code);

  postscript::PlotWriter writer_;
  CurveDrawer drawer_;
};

}  // namespace plots
