"""Studies of many evaluations: sweeps over parameter values and Monte Carlo
tolerance studies, on the machine's cores or on a Dask cluster.

Every evaluation starts from the same settings (the session's settable
parameters with the study's values put in), so the rows and every number are
the same whatever runs them and in whatever order.
"""

import itertools
import math
import os
import pickle
from concurrent.futures import ThreadPoolExecutor

import numpy

from ._kavrel import DesignError, Session

# Evaluations per task on a cluster: enough to outweigh the cost of a task.
CHUNK = 200
# Studies of more evaluations than this show a progress bar by default.
PROGRESS_FROM = 100

REFUSAL = "refusal"
# The settable parameters: what an evaluation reads from the table.
SETTABLE = [10 * row + column for row in range(6) for column in range(5)]


def _output_value(evaluation, output):
    if isinstance(output, str):
        if hasattr(evaluation, output):
            return getattr(evaluation, output)
        from ._kavrel import parameter_number

        return evaluation.params[parameter_number(output)]
    return evaluation.params[output]


def _evaluate_chunk(state, names, rows, outputs):
    """Evaluates one chunk of settings on a session rebuilt from its pickled
    state; returns one list of output values and a refusal (or None) per row."""
    session = pickle.loads(state)
    session.threads = 1
    settings = [(n, session[n]) for n in SETTABLE]
    results = []
    for values in rows:
        for number, value in settings:
            session[number] = value
        for number, value in zip(names, values):
            session[number] = value
        try:
            evaluation = session.evaluate()
        except DesignError as refusal:
            results.append(([math.nan] * len(outputs), str(refusal)))
            continue
        results.append(([_output_value(evaluation, o) for o in outputs], None))
    return results


def _chunks(rows, size):
    return [rows[k:k + size] for k in range(0, len(rows), size)]


def _progress(total, progress):
    explicit = progress is not None
    if progress is None:
        progress = total > PROGRESS_FROM
    if not progress:
        return None
    try:
        from tqdm import tqdm
    except ImportError:
        if explicit:
            raise
        return None  # no bar without python3-tqdm unless one was asked for
    return tqdm(total=total, unit="evaluation")


def _run(session, names, rows, outputs, client, workers, progress):
    """The outputs of every row, in the order of the rows."""
    state = pickle.dumps(session)
    bar = _progress(len(rows), progress)
    done = []
    try:
        if client is not None:
            from dask.distributed import as_completed

            chunks = _chunks(rows, CHUNK)
            futures = [client.submit(_evaluate_chunk, state, names, chunk, outputs, pure=False)
                       for chunk in chunks]
            order = {f.key: k for k, f in enumerate(futures)}
            parts = [None] * len(chunks)
            for future in as_completed(futures):
                parts[order[future.key]] = future.result()
                if bar:
                    bar.update(len(parts[order[future.key]]))
            done = [r for part in parts for r in part]
        else:
            workers = workers or os.cpu_count() or 1
            chunks = _chunks(rows, max(1, min(CHUNK, math.ceil(len(rows) / workers))))
            parts = [None] * len(chunks)
            with ThreadPoolExecutor(max_workers=workers) as pool:
                futures = {pool.submit(_evaluate_chunk, state, names, chunk, outputs): k
                           for k, chunk in enumerate(chunks)}
                for future in _completed(futures):
                    k = futures[future]
                    parts[k] = future.result()
                    if bar:
                        bar.update(len(parts[k]))
            done = [r for part in parts for r in part]
    finally:
        if bar:
            bar.close()
    return done


def _completed(futures):
    from concurrent.futures import as_completed

    return as_completed(futures)


def _table(names, rows, outputs, results):
    import pandas

    columns = {}
    for k, number in enumerate(names):
        columns[number] = [values[k] for values in rows]
    for k, output in enumerate(outputs):
        columns[output] = [values[k] for values, _ in results]
    columns[REFUSAL] = [refusal for _, refusal in results]
    return pandas.DataFrame(columns)


def sweep(session, vary, outputs=(121, 140), client=None, workers=None, progress=None):
    """Evaluates every combination of the values in `vary` ({parameter number:
    values}, the first parameter varying slowest) and returns a pandas
    DataFrame: one row per combination, with the varied parameters and then
    the outputs as columns keyed by parameter number, and a column "refusal"
    that holds the console's line where a design was refused (its outputs are
    then NaN) and None elsewhere.

    Outputs are parameter numbers, parameter names or figures of an
    evaluation ("hpbw", "beam_deviation", "ray_count", ...).

    By default the evaluations run on `workers` threads (every core), one
    session each; with `client` (a dask.distributed.Client) they run on its
    cluster in chunks, each task rebuilding the session from its state. The
    rows and numbers are the same either way. A progress bar shows for more
    than 100 evaluations unless `progress` is False.
    """
    names = [int(n) for n in vary]
    for number in names:
        session[number]  # an unknown number fails here, not in a worker
    rows = list(itertools.product(*(list(numpy.atleast_1d(vary[n])) for n in vary)))
    rows = [tuple(float(v) for v in row) for row in rows]
    outputs = list(outputs)
    results = _run(session, names, rows, outputs, client, workers, progress)
    return _table(names, rows, outputs, results)


class Tolerance:
    """A tolerance study: .table holds every draw (the perturbed parameters,
    the outputs and the pointing error) and .summary the mean, the standard
    deviation and the 95th percentile of the pointing error and the losses."""

    def __init__(self, table, summary, nominal):
        self.table = table
        self.summary = summary
        self.nominal = nominal

    def __repr__(self):
        return f"<kavrel.Tolerance of {len(self.table)} draws>\n{self.summary}"


LOSSES = [140, 141, 142, 143, 144]
POINTING = "pointing_error"


def tolerance(session, sigma, n=1000, seed=1, outputs=None, client=None, workers=None,
              progress=None):
    """A Monte Carlo tolerance study: n draws of normally distributed errors
    with the standard deviations `sigma` ({parameter number: sigma}), added to
    the session's values, each evaluated. The draws come from
    numpy.random.default_rng(seed), so a study repeats exactly.

    The pointing error of a draw is the distance of its beam (parameters 120
    and 121) from the beam of the session's own design, deg. Returns a
    Tolerance; `outputs` (the losses 140 to 144 by default; the beam deviation
    120 and 121 are always added), `client`, `workers` and `progress` as for sweep().
    """
    names = [int(k) for k in sigma]
    scales = numpy.array([float(sigma[k]) for k in sigma])
    base = numpy.array([session[k] for k in names])
    draws = base + numpy.random.default_rng(seed).normal(size=(int(n), len(names))) * scales
    rows = [tuple(float(v) for v in row) for row in draws]
    outputs = list(outputs if outputs is not None else LOSSES)
    outputs += [o for o in (120, 121) if o not in outputs]  # for the pointing error
    nominal = pickle.loads(pickle.dumps(session)).evaluate()
    results = _run(session, names, rows, outputs, client, workers, progress)
    table = _table(names, rows, outputs, results)
    table.insert(len(table.columns) - 1, POINTING,
                 numpy.hypot(table[120] - nominal.params[120], table[121] - nominal.params[121]))
    import pandas

    figures = [POINTING] + [o for o in LOSSES if o in table.columns]
    summary = pandas.DataFrame({
        "mean": table[figures].mean(),
        "std": table[figures].std(),
        "p95": table[figures].quantile(0.95),
    }).T
    return Tolerance(table, summary, nominal)
