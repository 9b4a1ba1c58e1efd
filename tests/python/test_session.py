"""The session as a notebook uses it: the same numbers as the console,
parameters by number and name, refusals as exceptions, arrays and threads."""

import math
import pickle
import sys
import threading
import time

import numpy
import pytest

import kavrel


def visible_lines(text):
    return [line.rstrip() for line in text.replace("\r", "\n").split("\n") if line.strip()]


@pytest.mark.parametrize("setup", ["offset12.par", "sym32.par"])
def test_a_setup_gives_the_consoles_numbers_block_and_files(setup, example, console, tmp_path):
    path = example(setup)
    label = setup.removesuffix(".par")
    shown = console(["", "$", "$ 111", "g", "q"], path)
    s = kavrel.Session.load(str(path))
    s.evaluate()

    # The working file "$" writes holds all 80 values to 15 digits: the
    # module's copy must be the same bytes.
    ours = tmp_path / "ours.par"
    s.save_working(str(ours))
    assert ours.read_bytes() == (tmp_path / "working$.par").read_bytes()

    # The computed block the console shows after its evaluation.
    saved = tmp_path / "display.par"
    s.save(str(saved))
    display = visible_lines(saved.read_text())
    block = display[display.index(next(l for l in display if "COMPUTED" in l)):]
    lines = visible_lines(shown)
    start = lines.index(block[0])
    assert lines[start:start + len(block)] == block

    # The data files of "$ 111" and the report of "g".
    (tmp_path / "module").mkdir()
    s.write_data(str(tmp_path / "module" / label))
    s.write_report(str(tmp_path / "module" / label))
    for extension in ("dat", "pat", "res", "txt"):
        console_file = tmp_path / f"{label}.{extension}"
        assert (tmp_path / "module" / f"{label}.{extension}").read_bytes() == \
            console_file.read_bytes(), extension
    assert (tmp_path / "module" / f"{label}.ps").read_bytes().startswith(b"%!PS")


def test_a_feed_array_evaluates_as_the_console_with_enter_at_its_dialogue(console, tmp_path):
    console(["", "30 20.0503", "", "", "$", "q"])  # ENTER at the dialogue: the example
    s = kavrel.Session()
    s[30] = 20.0503
    s.evaluate()
    s.save_working(str(tmp_path / "ours.par"))
    assert (tmp_path / "ours.par").read_bytes() == (tmp_path / "working$.par").read_bytes()

    feeds = s.feed_array
    assert feeds["x"].shape == (5, 3)
    feeds["amplitude"][0, 0] = 0  # switch one feed off
    s.set_feed_array(**feeds)
    assert s[30] == pytest.approx(20.0503, abs=1e-6) and not s.evaluated
    assert s.feed_array["amplitude"][0, 0] == 0
    assert s.evaluate().params[144] != pytest.approx(kavrel.Session.load_working(
        str(tmp_path / "ours.par")).evaluate().params[144], rel=1e-12)
    copy = pickle.loads(pickle.dumps(s))
    assert all(numpy.array_equal(copy.feed_array[k], s.feed_array[k]) for k in feeds)


def test_a_saved_setup_reads_back(tmp_path):
    s = kavrel.Session()
    s.set(feed_y=0.7504, feed_z=-0.05, sub_tilt_y=0.25, pivot=-1, pivot_x=0.5, pivot_z=-0.25)
    s.save(str(tmp_path / "mine.par"))
    back = kavrel.Session.load(str(tmp_path / "mine.par"))
    assert back.name == "mine"
    for n in (21, 22, 14, 44, 50, 51, 0, 42):
        assert back[n] == pytest.approx(s[n], abs=5e-4)  # the display shows three decimals


def test_a_file_that_cannot_be_written_raises_and_leaves_the_older_one(tmp_path):
    s = kavrel.Session()
    (tmp_path / "taken.par").mkdir()
    for save in (s.save, s.save_working):
        with pytest.raises(kavrel.FileError, match="No such file or directory"):
            save(str(tmp_path / "missing" / "mine.par"))
        with pytest.raises(kavrel.FileError, match="Is a directory"):
            save(str(tmp_path / "taken.par"))
    for write in (s.write_report, s.write_data):
        with pytest.raises(kavrel.FileError, match="No such file or directory"):
            write(str(tmp_path / "missing" / "mine"))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["taken.par"]


def test_parameters_by_number_and_by_name_are_the_same_entries():
    s = kavrel.Session()
    cases = [(0, "dish_diameter", 80.0), (21, "feed_y", 0.0), (40, "wavelength", 0.06),
             (44, "pivot", 1.0)]
    for number, name, default in cases:
        assert kavrel.parameter_number(name) == number
        assert kavrel.parameter_name(number) == name
        assert s[number] == s.get(name) == default
    s.set(feed_y=0.7504)
    assert s[21] == 0.7504
    s[22] = 0.05
    assert s.get("feed_z") == 0.05
    assert s[42] == pytest.approx((10**2 + 50**2) / (8 * 63) - 63)
    assert kavrel.describe(21) == "lateral offset of feed along y-axis, m"
    assert len(s.params) == 80


def test_computed_parameters_and_numbers_outside_the_table_are_refused():
    s = kavrel.Session()
    with pytest.raises(IndexError, match="computed"):
        s[121] = 1.0
    for number in (17, 155, -1):  # 17 would address parameter 22 in the console
        with pytest.raises(IndexError, match="no parameter"):
            s[number]
    with pytest.raises(IndexError):
        s.set(feed_why=1.0)


def test_evaluate_fills_the_computed_rows_and_the_figures():
    s = kavrel.Session()
    assert not s.evaluated and s[144] == 0
    s[21] = 0.5
    r = s.evaluate()
    assert s.evaluated
    assert r.params[121] == s[121] != 0
    assert r.beam_deviation == (s[120], s[121])
    assert r.hpbw == (s[122], s[123])
    assert r.losses == {"aberration": s[140], "spillover": s[141],
                        "aberration_spillover": s[142], "decentering": s[143], "total": s[144]}
    assert r.ray_count == len(r.aperture[0]) > 1000
    assert r.notes == []
    s[21] = 0
    assert not s.evaluated
    assert r.params[21] == 0.5  # an evaluation keeps its own copy


def test_a_refused_evaluation_raises_with_the_consoles_line(console):
    line = "Parameters 31 and 32 ask for more than the 20301 rows of the pattern table"
    s = kavrel.Session()
    s[31] = 200
    s[32] = 200
    with pytest.raises(kavrel.DesignError, match=line) as refused:
        s.evaluate()
    assert isinstance(refused.value, ValueError)
    assert not s.evaluated
    assert any(l.strip() == line for l in visible_lines(console(["", "31 200", "32 200", "", "q"])))


def test_files_that_cannot_be_read_raise_file_errors(tmp_path):
    with pytest.raises(kavrel.FileError):
        kavrel.Session.load(str(tmp_path / "missing.par"))
    bad = tmp_path / "bad.par"
    bad.write_text("       SETTABLE parameters\n" + "x" * 40 + "  80.000  zz.000\n")
    with pytest.raises(OSError, match="bad.par"):
        kavrel.Session.load(str(bad))
    short = tmp_path / "short.par"
    short.write_text("no heading here\n")
    assert kavrel.Session.load(str(short)).load_notes == [
        " Failed par reading, so defaults. Name remains."]


def test_pattern_and_aperture_arrays_have_the_grid_shape_and_units():
    s = kavrel.Session()
    s.set(nu=12, nv=8, max_u=2.0, max_v=3.0, rays=10)
    r = s.evaluate()
    u, v, power = r.pattern
    assert u.shape == v.shape == power.shape == (9, 13)
    assert power.dtype == numpy.float32
    # lambda/D about the beam centre: +/- parameters 33 and 34.
    uc, vc = r.beam_centre
    assert u[4, 6] == pytest.approx(uc, abs=1e-6) and v[4, 6] == pytest.approx(vc, abs=1e-6)
    assert u[0, -1] - u[0, 0] == pytest.approx(2 * 2.0, rel=1e-6)
    assert v[-1, 0] - v[0, 0] == pytest.approx(2 * 3.0, rel=1e-6)
    assert power.flat[r.peak_row] == r.peak_power == power.max()
    assert set(r.pattern_columns) == {"u", "v", "power", "phaseless", "reference", "residue"}
    x, y, amplitude, phase = r.aperture
    assert x.shape == y.shape == amplitude.shape == phase.shape == (r.ray_count,)
    assert numpy.hypot(x, y).max() <= s[0] / 2 * 1.01  # metres from the aperture centre


def test_two_sessions_on_two_threads_match_their_evaluations_one_after_the_other():
    def design(feed_y):
        s = kavrel.Session()
        s.set(rays=30, feed_y=feed_y)
        s.threads = 1
        return s

    alone = [design(y).evaluate() for y in (0.3, 0.6)]
    sessions = [design(y) for y in (0.3, 0.6)]
    results = [None, None]
    workers = [threading.Thread(target=lambda k=k: results.__setitem__(k, sessions[k].evaluate()))
               for k in range(2)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    for a, b in zip(alone, results):
        assert a.params == b.params
        assert numpy.array_equal(a.pattern[2], b.pattern[2])


def test_an_evaluation_lets_other_python_threads_run():
    # With a switch interval far longer than the evaluation, no other thread
    # runs while the evaluating thread holds the GIL: this thread can note a
    # time inside the evaluation's span only if the evaluation released it.
    s = kavrel.Session()
    s.set(rays=100)
    s.threads = 1
    span = {}

    def evaluate():
        span["start"] = time.perf_counter()
        s.evaluate()
        span["end"] = time.perf_counter()

    ticks = []
    previous = sys.getswitchinterval()
    sys.setswitchinterval(2.0)
    try:
        worker = threading.Thread(target=evaluate)
        worker.start()
        while worker.is_alive():
            ticks.append(time.perf_counter())
        worker.join()
    finally:
        sys.setswitchinterval(previous)
    assert any(span["start"] < t < span["end"] for t in ticks)


def test_approximations_and_subreflector_view_are_data():
    s = kavrel.Session()
    s.evaluate()
    a = s.approximations()
    assert a["hpbw_deg"] > 0 and math.isfinite(a["rate_feed_translation"])
    view = s.subreflector(11)
    assert all(len(column) == 11 for column in view.values())


def test_a_session_pickles_with_its_settings_and_name(example):
    s = kavrel.Session.load(str(example("offset12.par")))
    s[21] = 0.125
    copy = pickle.loads(pickle.dumps(s))
    assert copy.name == "offset12"
    assert copy.params == s.params
    assert copy.evaluate().params == s.evaluate().params


def test_a_feed_array_file_defines_the_table_and_its_size(tmp_path):
    lines = ["two by two feeds", "Array size 2 2", "x y z amp phase",
             "x1    0.01 0.02", "y1    0.03 0.04", "z1    0 0", "a1    1 0.5", "p1    0 0",
             "x2    0.05 0.06", "y2    0.07 0.08", "z2    0 0", "a2    1 1", "p2    0 0"]
    (tmp_path / "two.arr").write_text("\n".join(lines) + "\n")
    s = kavrel.Session()
    s.read_feed_array(str(tmp_path / "two.arr"))
    assert s[30] == pytest.approx(20.0202, abs=1e-6)
    feeds = s.feed_array
    assert feeds["x"].tolist() == [[0.01, 0.02], [0.05, 0.06]]
    assert feeds["amplitude"].tolist() == [[1, 0.5], [1, 1]]
    s.evaluate()

    (tmp_path / "none.arr").write_text("no marker\n")
    with pytest.raises(kavrel.FileError, match='Cannot find "Array size"'):
        s.read_feed_array(str(tmp_path / "none.arr"))
    assert s.feed_array["x"].tolist() == [[0.01, 0.02], [0.05, 0.06]]  # the table as it was


# The console's lines typed, then the module's call, on the defaults with the
# feed moved sideways: both must leave the same table behind.
WALKS = [
    (["-22,140 0.05"], lambda s: s.minimise(vary=22, target=140, step=0.05)),
    (["o"], lambda s: s.optimise()),
    (["p 20"], lambda s: s.pointing_rates(20)),
]


@pytest.mark.parametrize("typed, call", WALKS, ids=["minimise", "optimise", "pointing"])
def test_walks_and_rates_leave_the_table_the_console_leaves(typed, call, console, tmp_path):
    shown = visible_lines(console(["", "20 0.5", "", *typed, "$", "q"]))
    s = kavrel.Session()
    s[20] = 0.5
    s.evaluate()
    out = call(s)
    s.save_working(str(tmp_path / "ours.par"))
    assert (tmp_path / "ours.par").read_bytes() == (tmp_path / "working$.par").read_bytes()
    notes = [n.text.rstrip() for n in out["notes"]]
    start = shown.index(notes[0])
    assert shown[start:start + len(notes)] == notes


def test_minimisation_and_rates_refuse_what_the_console_refuses():
    s = kavrel.Session()
    with pytest.raises(ValueError, match="walks parameters 00 to 42"):
        s.minimise(vary=43, target=140)
    with pytest.raises(ValueError, match="minimises parameters 60 to 154"):
        s.minimise(vary=22, target=44)
    walk = s.minimise(vary=22, target=140, step=0.05)
    assert walk["value"] == s[22] and walk["end"] in ("vertex", "not found", "insensitive")
    assert [p["i"] for p in walk["walk"]] == sorted(p["i"] for p in walk["walk"])
    s[31], s[32] = 300, 300
    with pytest.raises(kavrel.DesignError, match="20301 rows"):
        s.pointing_rates(20)
