"""Kavrel in Python: Cassegrain radio-telescope designs, evaluated by the same
engine as the console program, with beam maps written as FITS images.

    import kavrel
    s = kavrel.Session.load("dish1.par")   # or kavrel.Session() for the defaults
    s[21] = 0.7504                          # or s.set(feed_y=0.7504)
    r = s.evaluate()                        # raises kavrel.DesignError when refused
    print(r.beam_deviation, r.hpbw, r.losses["total"])
    u, v, power = r.pattern
    kavrel.beam_map(s, size=512, extent=2.5).write_fits("beam.fits")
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

__all__ = [
    "BeamMap",
    "DesignError",
    "Evaluation",
    "FileError",
    "Session",
    "beam_map",
    "describe",
    "parameter_name",
    "parameter_number",
]
