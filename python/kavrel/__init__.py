"""Kavrel in Python: Cassegrain radio-telescope designs, evaluated by the same
engine as the console program, with beam maps written as FITS images.

    import kavrel
    s = kavrel.Session.load("dish1.par")   # or kavrel.Session() for the defaults
    s[21] = 0.7504                          # or s.set(feed_y=0.7504)
    r = s.evaluate()                        # raises kavrel.DesignError when refused
    print(r.beam_deviation, r.hpbw, r.losses["total"])
    u, v, power = r.pattern
    kavrel.beam_map(s, size=512, extent=2.5).write_fits("beam.fits")
    table = kavrel.sweep(s, {21: numpy.linspace(0, 1.5, 31)}, outputs=[121, 140])

From the shell: python3 -m kavrel.sweep dish1.par --vary 21=0:1.5:31 --out sweep.csv
"""

from ._kavrel import (
    DesignError,
    Evaluation,
    FileError,
    Session,
    describe,
    parameter_name,
    parameter_number,
)
from .beam import BeamMap, beam_map
from .studies import Tolerance, sweep, tolerance

__all__ = [
    "BeamMap",
    "DesignError",
    "Evaluation",
    "FileError",
    "Session",
    "Tolerance",
    "beam_map",
    "describe",
    "parameter_name",
    "parameter_number",
    "sweep",
    "tolerance",
]
