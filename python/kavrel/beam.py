"""Beam maps: the far field of a session's aperture on a square grid about the
beam centre, and their FITS images."""

import math

import numpy

# The settable rows (00 to 54) are the design; the rest are its figures.
_DESIGN_ROWS = 6


class BeamMap:
    """The far-field power of one evaluation on size x size points.

    power[j, i] is |F|^2 at u[i], v[j] (lambda/D, absolute), unnormalised as in
    the evaluation's pattern; the points are spaced evenly over +/- extent
    lambda/D about the beam centre.
    """

    def __init__(self, data, params, name=""):
        self.size = data["size"]
        self.extent = data["extent"]
        self.step = data["step"]
        self.centre = data["centre"]
        self.wavelength = data["wavelength"]
        self.diameter = data["diameter"]
        self.power = data["power"]
        self.params = params
        self.name = name

    def _axis(self, centre):
        return centre + self.step * (numpy.arange(self.size) - (self.size - 1) / 2)

    @property
    def u(self):
        """The u of every column, lambda/D."""
        return self._axis(self.centre[0])

    @property
    def v(self):
        """The v of every row, lambda/D."""
        return self._axis(self.centre[1])

    @property
    def peak(self):
        """The largest power of the map."""
        return float(self.power.max())

    @property
    def normalised(self):
        """The power divided by the map's peak."""
        return self.power / self.peak

    @property
    def degrees_per_step(self):
        """The spacing of the points as an angle, deg (direction sine)."""
        step = self.step if self.step > 0 else 2 * self.extent
        return math.degrees(step * self.wavelength / self.diameter)

    def offsets(self):
        """Angular offsets of the columns and rows from the beam centre, deg."""
        k = numpy.arange(self.size) - (self.size - 1) / 2
        return k * self.degrees_per_step, k * self.degrees_per_step

    def header(self):
        """The FITS header: a celestial-style WCS in degrees about the beam
        centre and the session's parameters."""
        from astropy.io import fits
        from astropy.wcs import WCS

        wcs = WCS(naxis=2)
        wcs.wcs.ctype = ["RA---SIN", "DEC--SIN"]
        wcs.wcs.cunit = ["deg", "deg"]
        wcs.wcs.crpix = [(self.size + 1) / 2, (self.size + 1) / 2]
        wcs.wcs.crval = [0.0, 0.0]
        wcs.wcs.cdelt = [self.degrees_per_step, self.degrees_per_step]
        header = wcs.to_header()
        header["BTYPE"] = ("beam power", "far-field power normalised to the peak")
        header["ORIGIN"] = "Kavrel"
        if self.name:
            header["OBJECT"] = self.name
        header["PEAKPOW"] = (self.peak, "peak power |F|^2 before normalising")
        header["BEAMU"] = (self.centre[0], "beam centre u, lambda/D (map centre)")
        header["BEAMV"] = (self.centre[1], "beam centre v, lambda/D (map centre)")
        header["EXTENT"] = (self.extent, "half width of the map, lambda/D")
        header["WAVELEN"] = (self.wavelength, "observing wavelength, m")
        header["DISHDIAM"] = (self.diameter, "projected dish diameter, m")
        for number, value in sorted(self.params.items()):
            comment = _describe(number)
            header[f"P{number:02d}"] = (value, comment[:46])
        return fits.Header(header)

    def write_fits(self, path, overwrite=True):
        """Write the map normalised to its peak as a FITS image (float32),
        u along the first axis and v along the second."""
        from astropy.io import fits

        hdu = fits.PrimaryHDU(self.normalised.astype(numpy.float32), header=self.header())
        hdu.writeto(path, overwrite=overwrite)

    def __repr__(self):
        return f"<kavrel.BeamMap {self.size}x{self.size}, +/-{self.extent} lambda/D>"


def _describe(number):
    from ._kavrel import describe

    return describe(number)


def beam_map(session, size=256, extent=None):
    """The far field of the session's aperture on size x size points over
    +/- extent lambda/D (parameter 33 by default) about the beam centre.

    Evaluates first when the parameters changed since the last evaluation
    (raising DesignError when that is refused). The map is summed with the
    evaluation's transforms and threads, the GIL released meanwhile.
    """
    if extent is None:
        extent = abs(session[33])
    data = session._beam_map(int(size), float(extent))
    params = {n: v for n, v in session.params.items()}
    return BeamMap(data, params, session.name)
