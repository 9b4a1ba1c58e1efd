"""Beam maps: the evaluation's far field on larger grids, and their FITS images."""

import math

import numpy
import pytest

import kavrel


@pytest.fixture
def squinted():
    s = kavrel.Session()
    s.set(feed_y=0.5, rays=16)
    return s


def test_a_maps_central_cuts_agree_with_the_evaluations_pattern(squinted):
    r = squinted.evaluate()
    power = r.pattern[2]
    nu = power.shape[1] - 1
    extent = squinted[33]
    same = kavrel.beam_map(squinted, size=nu + 1, extent=extent)
    assert numpy.allclose(same.power, power, rtol=1e-6, atol=0)
    # Twice as dense: every other point is a point of the pattern grid.
    dense = kavrel.beam_map(squinted, size=2 * nu + 1, extent=extent)
    assert numpy.allclose(dense.power[nu, ::2], power[nu // 2, :], rtol=1e-6, atol=0)
    assert numpy.allclose(dense.power[::2, nu], power[:, nu // 2], rtol=1e-6, atol=0)
    assert dense.u[nu] == pytest.approx(r.beam_centre[0])
    assert dense.v[nu] == pytest.approx(r.beam_centre[1])


def test_a_map_evaluates_a_changed_design_first_and_refuses_bad_sizes():
    s = kavrel.Session()
    s[30] = 8
    m = kavrel.beam_map(s, size=1024, extent=3)
    assert s.evaluated
    assert m.power.shape == (1024, 1024)
    assert m.normalised.max() == 1
    for size in (0, -3):
        with pytest.raises(ValueError, match="points a side"):
            kavrel.beam_map(s, size=size)
    with pytest.raises(ValueError, match="extent"):
        kavrel.beam_map(s, size=8, extent=0)
    s[31], s[32] = 300, 300
    with pytest.raises(kavrel.DesignError):
        kavrel.beam_map(s, size=8)


def test_a_fits_map_reads_back_with_its_wcs_and_design(squinted, tmp_path):
    from astropy.io import fits
    from astropy.wcs import WCS

    m = kavrel.beam_map(squinted, size=65, extent=2.5)
    path = tmp_path / "beam.fits"
    m.write_fits(str(path))
    with fits.open(path) as hdus:
        header = hdus[0].header
        data = hdus[0].data
        assert data.shape == (65, 65)
        assert data.max() == 1
        assert numpy.allclose(data, m.power / m.power.max(), rtol=1e-6)
        assert (header["CTYPE1"], header["CTYPE2"]) == ("RA---SIN", "DEC--SIN")
        assert header["CUNIT1"].strip() == "deg"
        degrees = math.degrees(m.step * squinted[40] / squinted[0])
        assert header["CDELT1"] == pytest.approx(degrees)
        assert header["P21"] == 0.5 and header["P40"] == squinted[40]
        assert header["P121"] == pytest.approx(squinted[121], rel=1e-15)  # 16 digits in a card
        wcs = WCS(header)
        # The map's centre is the beam centre: the WCS origin.
        assert wcs.pixel_to_world_values(32, 32) == pytest.approx((0, 0), abs=1e-12)
        lon, lat = wcs.pixel_to_world_values(33, 32)
        assert (lon, lat) == pytest.approx((degrees, 0), rel=1e-6, abs=1e-12)
