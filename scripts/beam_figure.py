#!/usr/bin/python3
"""Draws doc/beam_map.png, the README's picture: the beam map of the example
setup offset80.par (the defaults with the feed 0.75 m sideways) and its two
central cuts, in dB below the peak.

    PYTHONPATH=build/python /usr/bin/python3 scripts/beam_figure.py [out.png]
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402

import kavrel  # noqa: E402

top = pathlib.Path(__file__).resolve().parents[1]
out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else top / "doc" / "beam_map.png"

s = kavrel.Session.load(str(top / "examples" / "offset80.par"))
r = s.evaluate()
m = kavrel.beam_map(s, size=257, extent=3.0)
db = 10 * numpy.log10(numpy.maximum(m.normalised, 1e-6))
centre = m.size // 2

fig, (left, right) = plt.subplots(1, 2, figsize=(9, 3.8), dpi=80)
image = left.imshow(db, origin="lower", cmap="viridis", vmin=-40, vmax=0,
                    extent=[m.u[0], m.u[-1], m.v[0], m.v[-1]])
left.set_xlabel("u [lambda/D]")
left.set_ylabel("v [lambda/D]")
left.set_title(f"{s.name}: beam map, dB")
fig.colorbar(image, ax=left)
right.plot(m.u - m.centre[0], db[centre, :], label="cut along u")
right.plot(m.v - m.centre[1], db[:, centre], label="cut along v", linestyle="--")
right.set_xlabel("offset from the beam centre [lambda/D]")
right.set_ylabel("power [dB]")
right.set_ylim(-40, 1)
right.set_title(f"HPBW {r.hpbw[0] * 3600:.1f}\" x {r.hpbw[1] * 3600:.1f}\", "
                f"squint {r.beam_deviation[1] * 3600:.0f}\"")
right.legend(loc="lower center")
right.grid(alpha=0.3)
fig.tight_layout()
fig.savefig(out)
print(out)
