"""Sweeps and tolerance studies: the same rows and numbers as evaluations made
one by one, whatever runs them."""

import os
import subprocess
import sys

import numpy
import pandas
import pytest

import kavrel

SIGMA = {10: 0.002, 11: 0.002, 12: 0.001, 13: 0.01, 14: 0.01}


def test_a_sweep_equals_the_same_evaluations_one_by_one(quick):
    table = kavrel.sweep(quick, {21: [0.0, 0.4, 0.8], 40: [0.03, 0.06]}, outputs=[121, 140, "hpbw"],
                         workers=2)
    assert list(table.columns) == [21, 40, 121, 140, "hpbw", "refusal"]
    assert len(table) == 6
    for _, row in table.iterrows():
        one = kavrel.Session()
        one.set(rays=8, nu=12, nv=12)
        one[21], one[40] = row[21], row[40]
        r = one.evaluate()
        assert (row[121], row[140], row["hpbw"]) == (r.params[121], r.params[140], r.hpbw)
        assert row["refusal"] is None
    # The first parameter varies slowest.
    assert list(table[21]) == [0.0, 0.0, 0.4, 0.4, 0.8, 0.8]
    assert quick[21] == 0 and quick[40] == 0.06  # the session itself is left alone


def test_importing_the_shell_form_keeps_kavrel_sweep_a_sweep(quick):
    import kavrel.sweep  # noqa: F401  (puts the module where the function stood)

    table = kavrel.sweep(quick, {21: [0.0, 0.4]}, outputs=[121], workers=1)
    assert list(table[21]) == [0.0, 0.4]


def test_a_refused_design_makes_its_row_and_the_sweep_goes_on(quick):
    table = kavrel.sweep(quick, {31: [12, 2000, 14]}, outputs=[121])
    assert table["refusal"][1].strip().startswith("Parameters 31 and 32 ask for more")
    assert numpy.isnan(table[121][1])
    assert table["refusal"][0] is None and table["refusal"][2] is None
    assert not table[121][[0, 2]].isna().any()


def test_a_tolerance_study_with_a_seed_repeats_exactly(quick):
    first = kavrel.tolerance(quick, SIGMA, n=12, seed=1, workers=2)
    again = kavrel.tolerance(quick, SIGMA, n=12, seed=1, workers=1)
    other = kavrel.tolerance(quick, SIGMA, n=12, seed=2)
    assert first.table.equals(again.table)
    assert not first.table.equals(other.table)
    assert list(first.summary.index) == ["mean", "std", "p95"]
    assert list(first.summary.columns) == ["pointing_error", 140, 141, 142, 143, 144]
    errors = first.table["pointing_error"]
    assert first.summary.loc["p95", "pointing_error"] == pytest.approx(errors.quantile(0.95))
    # The draws scatter about the session's values with the given spread.
    drawn = first.table[list(SIGMA)]
    assert (drawn != 0).all().all()
    assert numpy.allclose(drawn.abs().max(), list(SIGMA.values()), rtol=4)


def test_the_dask_path_gives_the_same_table_as_the_local_run(quick):
    distributed = pytest.importorskip("dask.distributed")
    vary = {21: numpy.linspace(0, 1.5, 7), 22: [0.0, 0.05], 31: [12, 2000]}
    local = kavrel.sweep(quick, vary, outputs=[121, 140])
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        remote = kavrel.sweep(quick, vary, outputs=[121, 140], client=client)
        studied = kavrel.tolerance(quick, SIGMA, n=8, seed=3, client=client)
    assert remote.equals(local)
    assert studied.table.equals(kavrel.tolerance(quick, SIGMA, n=8, seed=3).table)


def test_the_shell_form_writes_the_same_sweep(example, tmp_path):
    setup = example("offset12.par")
    out = tmp_path / "sweep.csv"
    done = subprocess.run([sys.executable, "-m", "kavrel.sweep", str(setup), "--vary",
                           "21=0:0.1:3", "--vary", "40=0.01,0.02", "--out", str(out)],
                          capture_output=True, text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    written = pandas.read_csv(out, float_precision="round_trip")
    table = kavrel.sweep(kavrel.Session.load(str(setup)),
                         {21: numpy.linspace(0, 0.1, 3), 40: [0.01, 0.02]}, outputs=[121, 140])
    assert list(written.columns) == ["21", "40", "121", "140", "refusal"]
    assert numpy.array_equal(written[["21", "40", "121", "140"]].to_numpy(),
                             table[[21, 40, 121, 140]].to_numpy())

    bad = subprocess.run([sys.executable, "-m", "kavrel.sweep", str(setup), "--vary", "21"],
                         capture_output=True, text=True, env=os.environ)
    assert bad.returncode == 2 and "NUMBER=FIRST:LAST:COUNT" in bad.stderr
