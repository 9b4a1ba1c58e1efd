// The Python module _kavrel: thin bindings over kavrel::Session. The package
// kavrel (kavrel/__init__.py) re-exports these names and adds the beam map's
// FITS writer.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kavrel.h"
#include "params/output_paths.h"
#include "pattern/model.h"
#include "rays/feed_array.h"

namespace py = pybind11;

namespace {

// Runs a computation with the GIL released, so that other Python threads run
// meanwhile, and returns its result.
template <typename Computation>
auto without_gil(Computation computation) {
  // The GIL stays released until `release` is destroyed, after the return value is built. The
  // computation must therefore touch no Python object and should return plain C++ values.
  py::gil_scoped_release release;
  return computation();
}

// A numpy array that owns the vector's storage (moved, not copied).
template <typename T>
py::array_t<T> to_numpy(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
  // The vector is moved onto the heap so that its buffer outlives this call. Its data pointer
  // stays valid because nothing resizes the vector after this point.
  auto* owned = new std::vector<T>(std::move(values));
  // The capsule deletes the heap vector once the last numpy array that uses this buffer is freed.
  // This ties the storage's lifetime to Python's reference counting.
  py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  // Passing `owner` as the array's base makes numpy wrap the existing buffer. The shape must
  // describe exactly as many elements as the vector holds.
  return py::array_t<T>(std::move(shape), owned->data(), owner);
}

// This is the 1-D form: the shape is the element count alone.
template <typename T>
py::array_t<T> to_numpy(std::vector<T>&& values) {
  // For example, four values give the shape {4}.
  const auto n = static_cast<py::ssize_t>(values.size());
  return to_numpy(std::move(values), {n});
}

// A note's line as the console shows it: without its control column.
std::string visible_text(const core::Note& n) { return n.text.empty() ? n.text : n.text.substr(1); }

// The parameter table as {number: value}.
py::dict table_of(const params::ParameterTable& p) {
  // Keys are Python ints, so a lookup such as d[21] matches.
  py::dict d;
  // Only the numbers listed by parameter_names() appear in the dict.
  for (const kavrel::ParameterName& n : kavrel::parameter_names())
    d[py::int_(n.number.number())] = p.par(n.number);
  return d;
}

// One evaluation as Python sees it: the values, the notes and snapshots of the
// parameter table, the pattern grid and the aperture samples.
struct PyEvaluation {
  // These are the raw result values that the `phi`, `beam_centre`, `peak_*` and `ray_count`
  // properties read.
  pattern::EvaluationResult result;
  // These are converted Note objects, in the order the evaluation produced them.
  py::list notes;
  // This is a snapshot taken right after the evaluation. Later changes to the session do not alter
  // it.
  py::dict params;
  py::tuple pattern;   // u, v, power: 2-D (nv + 1, nu + 1), lambda/D
  py::dict columns;    // the six pattern-table columns, 2-D
  py::tuple aperture;  // x, y, amplitude, phase: 1-D, one per ray

  // Reads from the snapshot rather than the session, so an Evaluation keeps describing the moment
  // it was made.
  double par(int n) const { return params[py::int_(n)].cast<double>(); }
};

// Runs the evaluation and copies everything Python needs into one object. The C++ work runs
// without the GIL, and the numpy arrays are built with it held.
PyEvaluation evaluate(kavrel::Session& s) {
  kavrel::Evaluation e;
  kavrel::PatternGrid g;
  kavrel::ApertureSamples a;
  {
    // The GIL is released only for these three C++ calls. The Python objects below need it back,
    // which happens when this block closes.
    py::gil_scoped_release release;
    // The pattern and the aperture are fetched after evaluate(), so all three come from the same
    // session state.
    e = s.evaluate();
    g = s.pattern();
    a = s.aperture();
  }
  // From here on the GIL is held again, as it must be for building lists, dicts and arrays.
  PyEvaluation out;
  out.result = e.result;
  // Each note is cast to the bound Note class, so Python sees its `text`, `grid_point` and
  // `parameters`.
  for (const core::Note& note : e.notes) out.notes.append(py::cast(note));
  out.params = table_of(s.parameters());
  // Rows follow v and columns follow u. For example, nv = nu = 8 gives 9 × 9 = 81 values per
  // column, and every grid vector must hold that many.
  const std::vector<py::ssize_t> shape = {g.nv + 1, g.nu + 1};
  // u, v and power are built once and put both in `pattern` and in `columns`. The two therefore
  // share the same array objects.
  py::array_t<float> u = to_numpy(std::move(g.u), shape);
  py::array_t<float> v = to_numpy(std::move(g.v), shape);
  py::array_t<float> power = to_numpy(std::move(g.power), shape);
  out.pattern = py::make_tuple(u, v, power);
  out.columns["u"] = u;
  out.columns["v"] = v;
  out.columns["power"] = power;
  // The remaining three columns appear only in the dict.
  out.columns["phaseless"] = to_numpy(std::move(g.phaseless), shape);
  out.columns["reference"] = to_numpy(std::move(g.reference), shape);
  out.columns["residue"] = to_numpy(std::move(g.residue), shape);
  // The aperture arrays are 1-D, one element per traced ray, so their lengths follow the ray
  // count.
  out.aperture = py::make_tuple(to_numpy(std::move(a.x)), to_numpy(std::move(a.y)),
                                to_numpy(std::move(a.amplitude)), to_numpy(std::move(a.phase)));
  return out;
}

py::dict beam_map(kavrel::Session& s, int size, double extent) {
  // Only plain C++ data crosses the GIL release, and the dict is built afterwards.
  kavrel::BeamMap map = without_gil([&] { return s.beam_map(size, extent); });
  py::dict d;
  d["size"] = map.size;
  d["extent"] = map.extent;
  d["step"] = map.step;
  d["centre"] = py::make_tuple(map.u_centre, map.v_centre);
  d["wavelength"] = map.wavelength;
  d["diameter"] = map.diameter;
  // `power` is square, size × size. For example, size 64 gives 4096 values.
  d["power"] = to_numpy(std::move(map.power), {map.size, map.size});
  return d;
}

// Maps the fields of the estimates onto descriptive dict keys, one key per field.
py::dict approximations(kavrel::Session& s) {
  // The estimates are computed without the GIL, then copied field by field.
  const geometry::Approximations a = without_gil([&] { return s.approximations(); });
  py::dict d;
  d["gaussian"] = a.gaussian;
  d["edge_amplitude"] = a.tau;
  d["coma_coefficient"] = a.c_coma;
  d["astigmatism_coefficient"] = a.c_ast;
  d["taper_loss"] = a.taper_loss;
  d["deviation_factor_dish"] = a.b_dish;
  d["deviation_factor_equivalent"] = a.b_equivalent;
  d["rate_secondary_translation"] = a.secondary_translation;
  d["rate_feed_translation"] = a.feed_translation;
  d["rate_secondary_about_vertex"] = a.secondary_about_vertex;
  d["rate_secondary_about_focus"] = a.secondary_about_focus;
  d["rate_primary_translation"] = a.primary_translation;
  d["rate_secondary_about_pivot"] = a.secondary_about_pivot;
  d["rate_primary_rotation"] = a.primary_rotation;
  d["side_lobe_db"] = a.side_lobe_db;
  d["side_lobe_percent"] = a.side_lobe_percent;
  d["beam_factor"] = a.beam_factor;
  d["hpbw_rad"] = a.hpbw_rad;
  d["hpbw_deg"] = a.hpbw_deg;
  d["offset_prime"] = a.offset_prime;
  d["offset_secondary"] = a.offset_secondary;
  d["astigmatism_loss"] = a.astig_loss;
  d["coma_loss"] = a.coma_loss;
  d["diffraction_loss"] = a.diffraction_loss;
  d["petzval"] = a.petzval;
  return d;
}

// Turns the list of sections into one array per column. Element k of every array describes section
// k.
py::dict subreflector(kavrel::Session& s, int diameters) {
  const std::vector<geometry::SubreflectorSection> sections =
      without_gil([&] { return s.subreflector(diameters); });
  // These are float columns, so the double-or-float section values are stored as float32.
  std::vector<float> phi, width, off, diff, x, diameter;
  // An empty section list gives six zero-length arrays.
  for (const geometry::SubreflectorSection& c : sections) {
    phi.push_back(c.phi);
    width.push_back(c.full_width);
    off.push_back(c.off_circle);
    diff.push_back(c.feed_angle_diff);
    x.push_back(c.x_position);
    diameter.push_back(c.diameter);
  }
  py::dict d;
  d["elevation"] = to_numpy(std::move(phi));
  d["width"] = to_numpy(std::move(width));
  d["off_circle"] = to_numpy(std::move(off));
  d["feed_angle_difference"] = to_numpy(std::move(diff));
  d["position"] = to_numpy(std::move(x));
  d["diameter"] = to_numpy(std::move(diameter));
  return d;
}

// The feed table of the array size parameter 30 carries, as 2-D arrays (nx, ny).
py::dict feed_array(const kavrel::Session& s) {
  // The array size (rows nx, feeds per row ny) is decoded from parameter 30.
  const rays::ArraySize size = rays::array_size(s.parameter(30));
  const rays::FeedTable& t = s.feeds();
  // For example, nx = 3 and ny = 4 give n = 12 entries taken from each column.
  const auto n = static_cast<std::size_t>(size.nx * size.ny);
  // Copies the first n entries of a fixed-capacity column. Entry i*ny + j becomes element (i, j),
  // which is row-major.
  const auto column = [&](const std::array<double, rays::FeedTable::kCapacity>& c) {
    return to_numpy(std::vector<double>(c.begin(), c.begin() + static_cast<long>(n)),
                    {size.nx, size.ny});
  };
  py::dict d;
  d["x"] = column(t.x);
  d["y"] = column(t.y);
  d["z"] = column(t.z);
  d["amplitude"] = column(t.amp);
  d["phase"] = column(t.phase);
  return d;
}

// Writes five equally shaped 2-D arrays into the feed table in row-major order, then records their
// size in parameter 30.
void set_feed_array(kavrel::Session& s, const py::array_t<double>& x, const py::array_t<double>& y,
                    const py::array_t<double>& z, const py::array_t<double>& amplitude,
                    const py::array_t<double>& phase) {
  // x alone sets nx and ny, and the other four columns are checked against it below.
  if (x.ndim() != 2) throw py::value_error("the feed columns are 2-D arrays (rows, feeds per row)");
  const auto nx = static_cast<int>(x.shape(0));
  const auto ny = static_cast<int>(x.shape(1));
  // Both sides must lie within 1 to kLargestSide. An empty axis or an oversized one is refused
  // before anything is changed.
  if (nx < 1 || ny < 1 || nx > rays::FeedTable::kLargestSide ||
      ny > rays::FeedTable::kLargestSide) {
    throw py::value_error("a feed array has 1 to 31 rows of 1 to 31 feeds");
  }
  // Starting from the current table keeps the entries beyond nx*ny and the current `definitions`
  // count.
  rays::FeedTable t = s.feeds();
  // `given` and `columns` are paired by position: x, y, z, amplitude, phase.
  const std::array<const py::array_t<double>*, 5> given = {&x, &y, &z, &amplitude, &phase};
  const std::array<std::array<double, rays::FeedTable::kCapacity>*, 5> columns = {&t.x, &t.y, &t.z,
                                                                                  &t.amp, &t.phase};
  for (std::size_t c = 0; c < given.size(); ++c) {
    const py::array_t<double>& a = *given[c];
    // A mismatched array raises before set_feeds. The session keeps its old table even if earlier
    // columns were already copied into the local one.
    if (a.ndim() != 2 || a.shape(0) != nx || a.shape(1) != ny) {
      throw py::value_error("the five feed columns have the same shape");
    }
    // The shape check above keeps (i, j) within the array, so the unchecked view is used.
    const auto view = a.unchecked<2>();
    for (int i = 0; i < nx; ++i) {
      // Row-major index: with nx = 2 and ny = 3, feed (1, 2) lands at 1*3 + 2 = 5.
      for (int j = 0; j < ny; ++j) (*columns[c])[static_cast<std::size_t>(i * ny + j)] = view(i, j);
    }
  }
  // A table that had no definitions is marked as defined once.
  if (t.definitions == 0) t.definitions = 1;
  s.set_feeds(t);
  // array_code combines the current value of parameter 30 with the new size {nx, ny}. The
  // feed_array property then reads the same shape back.
  s.set_parameter(30, rays::array_code(s.parameter(30), {nx, ny}));
}

// Wraps each note as a bound Note, keeping the order.
py::list notes_of(const std::vector<core::Note>& notes) {
  py::list out;
  for (const core::Note& n : notes) out.append(py::cast(n));
  return out;
}

// Gives one dict per walk point, in the order the walk took them.
py::list walk_of(const optimise::Minimisation& m) {
  py::list points;
  for (const optimise::WalkPoint& w : m.points) {
    py::dict d;
    d["i"] = w.i;
    d["x"] = w.x;
    d["y"] = w.y;
    d["difference"] = w.difference;
    d["slope"] = w.slope;
    d["step"] = w.step;
    points.append(d);
  }
  return points;
}

// Gives the Python-facing name of how a walk ended.
const char* end_of(optimise::WalkEnd end) {
  switch (end) {
    case optimise::WalkEnd::Vertex:
      return "vertex";
    case optimise::WalkEnd::NotFound:
      return "not found";
    case optimise::WalkEnd::Insensitive:
      return "insensitive";
    case optimise::WalkEnd::Refused:
      return "refused";
  }
  // Reached only for a value outside the four named cases.
  return "";
}

py::dict minimise(kavrel::Session& s, int vary, int target, double step) {
  // The walk changes parameter `vary` in the session, so its value is read afterwards.
  const optimise::Minimisation m = without_gil([&] { return s.minimise(vary, target, step); });
  py::dict d;
  // This is the value the walk left in the session, not a value stored in `m`.
  d["value"] = s.parameter(vary);
  d["end"] = end_of(m.end);
  d["walk"] = walk_of(m);
  d["notes"] = notes_of(m.notes);
  return d;
}

py::dict optimise_offsets(kavrel::Session& s, double step) {
  const optimise::OffsetOptimisation o = without_gil([&] { return s.optimise_offsets(step); });
  py::dict d;
  // The offsets are read back from parameters 22 to 24 after the optimisation has set them.
  d["feed_z"] = s.parameter(22);
  d["feed_tilt_x"] = s.parameter(23);
  d["feed_tilt_y"] = s.parameter(24);
  d["aberration"] = o.aberration;
  d["spillover"] = o.spillover;
  d["aberration_spillover"] = o.aberration_and_spillover;
  d["total"] = o.total;
  d["squint"] = o.squint;
  py::list walks;
  // Gives one list of point dicts per walk, in the order the walks ran.
  for (const optimise::Minimisation& m : o.walks) walks.append(walk_of(m));
  d["walks"] = walks;
  d["notes"] = notes_of(o.notes);
  return d;
}

py::dict pointing_rates(kavrel::Session& s, int number) {
  // The rates are computed without the GIL, and the dict is built afterwards.
  const optimise::PointingRates r = without_gil([&] { return s.pointing_rates(number); });
  py::dict d;
  d["u_arcmin"] = r.u_arcmin;
  d["v_arcmin"] = r.v_arcmin;
  d["gain_percent"] = r.gain_percent;
  d["notes"] = notes_of(r.notes);
  return d;
}

// The five columns of the feed table, in order.
constexpr std::array<std::array<double, rays::FeedTable::kCapacity> rays::FeedTable::*, 5>
    kFeedColumns = {&rays::FeedTable::x, &rays::FeedTable::y, &rays::FeedTable::z,
                    &rays::FeedTable::amp, &rays::FeedTable::phase};

// Session state for pickling: the name, the settable rows and the feed table.
py::tuple state_of(const kavrel::Session& s) {
  // Holds parameters 0–4, 10–14, …, 50–54 (30 values), the rows whose last digit is 0 to 4.
  py::list values;
  for (int n = 0; n <= 54; ++n) {
    // Parameter 30 is among them, so the feed array's size travels with the pickle.
    if (n % 10 <= 4) values.append(s.parameter(n));
  }
  py::list feeds;
  // Each column is copied in full (kCapacity entries), not only the nx*ny entries in use.
  for (const auto column : kFeedColumns) {
    const auto& c = s.feeds().*column;
    feeds.append(std::vector<double>(c.begin(), c.end()));
  }
  // The layout is (name, values, feeds, definitions); session_from expects exactly these four
  // items.
  return py::make_tuple(s.name(), values, feeds, s.feeds().definitions);
}

// Rebuilds a session from state_of's tuple, starting from a default Session.
kavrel::Session session_from(const py::tuple& state) {
  // Any tuple that is not four items long is rejected before anything is read.
  if (state.size() != 4) throw std::runtime_error("not a pickled kavrel session");
  kavrel::Session s;
  s.set_name(state[0].cast<std::string>());
  const auto values = state[1].cast<std::vector<double>>();
  std::size_t k = 0;
  // Values are assigned in the same row order that state_of used. A shorter list leaves the
  // remaining rows at their defaults.
  for (int n = 0; n <= 54 && k < values.size(); ++n) {
    if (n % 10 <= 4) s.set_parameter(n, values[k++]);
  }
  rays::FeedTable feeds;
  const auto columns = state[2].cast<std::vector<std::vector<double>>>();
  // Extra columns are ignored, and missing ones keep the defaults of a fresh FeedTable.
  for (std::size_t c = 0; c < kFeedColumns.size() && c < columns.size(); ++c) {
    auto& column = feeds.*kFeedColumns[c];
    // A longer column is cut to the table's capacity, and a shorter one fills only its prefix.
    std::copy_n(columns[c].begin(), std::min(columns[c].size(), column.size()), column.begin());
  }
  // Restored after the columns, and then applied together with them in set_feeds.
  feeds.definitions = state[3].cast<int>();
  s.set_feeds(feeds);
  return s;
}

}  // namespace

// Defines the `_kavrel` module that the Python package imports.
PYBIND11_MODULE(_kavrel, m) {
  m.doc() = "Kavrel's engine: Cassegrain telescope designs, their evaluation and beam maps.";

  // DesignError and FileError become Python exceptions deriving from ValueError and OSError. This
  // lets callers catch them by either name.
  py::register_exception<kavrel::DesignError>(m, "DesignError", PyExc_ValueError);
  py::register_exception<kavrel::FileError>(m, "FileError", PyExc_OSError);

  // `text` and `__str__` both drop the first character, the console's control column.
  py::class_<core::Note>(m, "Note", "A line the console prints, and its place.")
      .def_property_readonly("text", &visible_text, "The line as the console shows it.")
      .def_readonly("grid_point", &core::Note::grid_point,
                    "The aperture grid point it concerns (from 0), or None.")
      .def_readonly("parameters", &core::Note::parameters, "The parameter numbers it names.")
      .def("__str__", &visible_text)
      .def("__repr__", [](const core::Note& n) {
        // The text is quoted with Python's repr, so quotes and escapes inside it stay readable.
        return "<kavrel.Note " + py::repr(py::str(visible_text(n))).cast<std::string>() + ">";
      });

  // Every property reads from the snapshot the Evaluation holds, never from the session.
  py::class_<PyEvaluation>(
      m, "Evaluation",
      "One evaluation: beam figures, losses, the pattern grid and the aperture "
      "samples, as they were when it was made.")
      .def_property_readonly(
          "beam_deviation",
          [](const PyEvaluation& e) { return py::make_tuple(e.par(120), e.par(121)); },
          "Beam deviation (u, v), deg: parameters 120 and 121.")
      .def_property_readonly(
          "hpbw", [](const PyEvaluation& e) { return py::make_tuple(e.par(122), e.par(123)); },
          "Half-power beam widths (u, v), deg: parameters 122 and 123.")
      .def_property_readonly(
          "beam_offset", [](const PyEvaluation& e) { return e.par(130); },
          "Magnitude of the main beam offset, deg: parameter 130.")
      .def_property_readonly(
          "losses",
          [](const PyEvaluation& e) {
            // Losses are read from parameters 140 to 144 of the snapshot.
            py::dict d;
            d["aberration"] = e.par(140);
            d["spillover"] = e.par(141);
            d["aberration_spillover"] = e.par(142);
            d["decentering"] = e.par(143);
            d["total"] = e.par(144);
            return d;
          },
          "Losses of gain, %: aberration (140), spillover (141), both (142), decentering (143) "
          "and all three (144).")
      .def_readonly("params", &PyEvaluation::params,
                    "The whole parameter table after the evaluation, {number: value}.")
      .def_readonly("notes", &PyEvaluation::notes,
                    "The lines the console prints while it evaluates, in order.")
      .def_readonly("pattern", &PyEvaluation::pattern,
                    "(u, v, power): 2-D float32 arrays of shape (Nv + 1, Nu + 1), u and v in "
                    "lambda/D, power |F|^2 unnormalised.")
      .def_readonly("pattern_columns", &PyEvaluation::columns,
                    "All six pattern-table columns (u, v, power, phaseless, reference, residue) "
                    "in the shape of .pattern.")
      .def_readonly("aperture", &PyEvaluation::aperture,
                    "(x, y, amplitude, phase): 1-D float32 arrays, one element per ray; x and y "
                    "in m from the aperture centre, phase in rad.")
      .def_property_readonly(
          "phi",
          [](const PyEvaluation& e) { return py::make_tuple(e.result.phi_x, e.result.phi_y); },
          "Inclinations of the central feed ray (to the yz and xz planes), deg.")
      .def_property_readonly(
          "beam_centre",
          [](const PyEvaluation& e) { return py::make_tuple(e.result.u_c, e.result.v_c); },
          "Beam centre (u, v), lambda/D.")
      .def_property_readonly(
          "half_power_u",
          [](const PyEvaluation& e) { return py::make_tuple(e.result.u_lo, e.result.u_hi); },
          "The half-power points along u, lambda/D.")
      .def_property_readonly(
          "peak_row", [](const PyEvaluation& e) { return e.result.k_max; },
          "Pattern-table row of the largest power.")
      .def_property_readonly(
          "peak_power", [](const PyEvaluation& e) { return e.result.p_max; }, "That largest power.")
      .def_property_readonly(
          "ray_count", [](const PyEvaluation& e) { return e.result.ray_count; },
          "Rays traced (aperture samples).")
      .def("__repr__", [](const PyEvaluation& e) {
        // std::to_string prints six decimals, for example 0.012500.
        return "<kavrel.Evaluation deviation=(" + std::to_string(e.par(120)) + ", " +
               std::to_string(e.par(121)) + ") deg, total loss " + std::to_string(e.par(144)) +
               " %, " + std::to_string(e.result.ray_count) + " rays>";
      });

  // Most methods forward to kavrel::Session. The ones that run long release the GIL so that other
  // sessions can run in other threads.
  py::class_<kavrel::Session>(m, "Session",
                              "One telescope design and its last evaluation. Sessions are "
                              "independent: different sessions evaluate in parallel from different "
                              "threads, while one session serves one thread at a time.")
      .def(py::init<>(), "The built-in defaults (parameter 42 computed from them).")
      .def_static("load", &kavrel::Session::load, py::arg("path"),
                  "Read a setup file over the defaults, as the command line does (a path naming "
                  "working$.par reads the working file).")
      .def_static("load_working", &kavrel::Session::load_working, py::arg("path"),
                  "Read parameters 00 to 54 from a working file.")
      .def("save", &kavrel::Session::save, py::arg("path"),
           "Write the table as the console shows it: a setup file that load() reads back.")
      .def("save_working", &kavrel::Session::save_working, py::arg("path"),
           "Write all 80 values as the console's \"$\" does.")
      .def_property_readonly("name", &kavrel::Session::name,
                             "The setup's name (the setup file's name up to its first dot).")
      .def_property_readonly("load_notes", &kavrel::Session::load_notes,
                             "What the console printed while the setup was read.")
      .def("__getitem__", &kavrel::Session::parameter, py::arg("number"),
           "Parameter n by number (21 is the feed's y offset).")
      .def("__setitem__", &kavrel::Session::set_parameter, py::arg("number"), py::arg("value"),
           "Set a settable parameter (00 to 54) by number.")
      .def(
          "get",
          [](const kavrel::Session& s, const std::string& name) {
            // The name is turned into a number first, so get("feed_y") reads parameter 21.
            return s.parameter(kavrel::parameter_number(name));
          },
          py::arg("name"), "Parameter by name, e.g. s.get(\"feed_y\").")
      .def(
          "set",
          [](kavrel::Session& s, const py::kwargs& values) {
            // Keywords are applied in the order given. If one fails, the ones before it have
            // already been set.
            for (const auto& [name, value] : values) {
              s.set_parameter(kavrel::parameter_number(name.cast<std::string>()),
                              value.cast<double>());
            }
          },
          "Set settable parameters by name: s.set(feed_y=0.7504, feed_z=0.05).")
      .def_property_readonly(
          "params", [](const kavrel::Session& s) { return table_of(s.parameters()); },
          "The whole parameter table, {number: value}.")
      .def("evaluate", &evaluate,
           "Trace, transform and analyse the current parameters; raises DesignError with the "
           "console's line when the evaluation is refused. The GIL is released meanwhile.")
      .def_property_readonly("evaluated", &kavrel::Session::evaluated,
                             "True when the computed rows belong to the current parameters.")
      .def("_beam_map", &beam_map, py::arg("size"), py::arg("extent"))
      .def("minimise", &minimise, py::arg("vary"), py::arg("target"), py::arg("step") = 0.0,
           "Minimise parameter `target` (60 to 154) by walking parameter `vary` (00 to 42) with "
           "`step` (0.1 when not positive), under the optimisation ray settings, as the "
           "console's \"-NN,MMM step\" does. Returns the value reached, how the walk ended, "
           "its points and its notes.")
      .def("optimise", &optimise_offsets, py::arg("step") = 0.0,
           "Optimise the feed offsets for gain as the console's \"o\" does; returns the "
           "offsets, the losses (%) and squint (deg) reached, the walks and the notes.")
      .def("pointing_rates", &pointing_rates, py::arg("number"),
           "The pointing and gain rates of parameter `number`, as the console's \"p n\": "
           "beam offsets along u and v in arc minutes and the gain loss in % per m or deg.")
      .def("approximations", &approximations,
           "The classical closed-form estimates the console's \"a\" prints, as a dict.")
      .def("subreflector", &subreflector, py::arg("diameters") = 5,
           "The subreflector as the feed sees it (the console's \"m\"), one array per column.")
      .def_property_readonly("feed_array", &feed_array,
                             "The feed array's columns x, y, z (m), amplitude and phase (rad) as "
                             "2-D arrays of the size parameter 30 carries (rows, feeds per row).")
      .def("set_feed_array", &set_feed_array, py::arg("x"), py::arg("y"), py::arg("z"),
           py::arg("amplitude"), py::arg("phase"),
           "Define the feed array from five 2-D arrays of one shape (rows, feeds per row); "
           "parameter 30 takes that size.")
      .def("read_feed_array", &kavrel::Session::read_feed_array, py::arg("path"),
           py::call_guard<py::gil_scoped_release>(),
           "Define the feed array from a feed-array file, as the console's dialogue reads it.")
      .def(
          "write_report",
          [](kavrel::Session& s, const std::string& base, int mode) {
            // The GIL is released for the whole write, which may evaluate first.
            py::gil_scoped_release release;
            s.write_output(base, mode);
          },
          py::arg("base"), py::arg("mode") = 0,
          "Write base.txt and base.ps as the console's \"g\" (with plot mode `mode`) does: the "
          "plot page adds its sections to the report. Evaluates first when needed.")
      .def(
          "write_plot",
          [](kavrel::Session& s, const std::string& path, int mode) {
            // A name not ending in .ps gives no base and raises before anything is written.
            const std::optional<std::string> base = params::base_of_plot(path);
            if (!base) throw py::value_error("a plot file's name ends in .ps: " + path);
            // The GIL is released only after the name check, because raising py::value_error needs
            // it.
            py::gil_scoped_release release;
            s.write_output(*base, mode);
          },
          py::arg("path"), py::arg("mode") = 0,
          "Write the plot page `path` (ending in .ps) and, beside it, its report (.txt), as "
          "\"g\" does.")
      .def(
          "write_data",
          [](kavrel::Session& s, const std::string& base, bool aperture, bool pattern,
             bool residua) {
            py::gil_scoped_release release;
            // The three flags are packed into one three-digit code: aperture in the hundreds,
            // pattern in the tens, residua in the units. Aperture and residua without the pattern
            // give 101.
            s.write_data(base, 100 * aperture + 10 * pattern + residua);
          },
          py::arg("base"), py::arg("aperture") = true, py::arg("pattern") = true,
          py::arg("residua") = true,
          "Write the data files base.dat (aperture samples), base.pat (pattern) and base.res "
          "(residua) as the console's \"$ ijk\" does.")
      .def_property("threads", &kavrel::Session::threads, &kavrel::Session::set_threads,
                    "Threads of the transforms and the ray tracing; results do not depend on it.")
      .def(py::pickle([](const kavrel::Session& s) { return state_of(s); },
                      [](const py::tuple& t) { return session_from(t); }));

  // These module-level functions expose the name table used by Session.get and Session.set.
  m.def("parameter_number", &kavrel::parameter_number, py::arg("name"),
        "The number of a parameter name (\"feed_y\" -> 21).");
  m.def("parameter_name", &kavrel::parameter_name, py::arg("number"),
        "The name of a parameter number (21 -> \"feed_y\").");
  m.def("describe", &kavrel::parameter_description, py::arg("number"),
        "The console's description of a parameter.");
}
