"""A sweep from the shell:

    python3 -m kavrel.sweep dish1.par --vary 21=0:1.5:31 --out sweep.csv

evaluates the setup file for every combination of the values given with
--vary (NUMBER=FIRST:LAST:COUNT for evenly spaced values, NUMBER=A,B,C for a
list) and writes the table as CSV (to standard output without --out). With
--scheduler ADDRESS the evaluations run on that Dask cluster.
"""

import argparse
import sys
import types

import numpy

import kavrel


def values(text):
    """NUMBER=FIRST:LAST:COUNT or NUMBER=A,B,C as (number, values)."""
    number, sep, listed = text.partition("=")
    if not sep:
        raise argparse.ArgumentTypeError(f"{text!r}: NUMBER=FIRST:LAST:COUNT or NUMBER=A,B,C")
    try:
        if ":" in listed:
            first, last, count = listed.split(":")
            return int(number), numpy.linspace(float(first), float(last), int(count))
        return int(number), [float(v) for v in listed.split(",")]
    except ValueError:
        raise argparse.ArgumentTypeError(
            f"{text!r}: NUMBER=FIRST:LAST:COUNT or NUMBER=A,B,C") from None


def outputs(text):
    return [int(v) if v.strip().isdigit() else v.strip() for v in text.split(",")]


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m kavrel.sweep", description=__doc__.split("\n\n")[0])
    parser.add_argument("setup", help="setup file (.par), read as the command line does")
    parser.add_argument("--vary", type=values, action="append", required=True,
                        metavar="N=FIRST:LAST:COUNT", help="a parameter and its values (repeatable)")
    parser.add_argument("--outputs", type=outputs, default=[121, 140],
                        help="comma-separated parameter numbers or figures (default 121,140)")
    parser.add_argument("--out", help="CSV file to write (default: standard output)")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="run on this Dask scheduler")
    parser.add_argument("--workers", type=int, help="threads of a local run (default: every core)")
    parser.add_argument("--no-progress", action="store_true", help="no progress bar")
    args = parser.parse_args(argv)

    try:
        session = kavrel.Session.load(args.setup)
    except OSError as error:
        parser.exit(2, f"kavrel.sweep: {error}\n")
    client = None
    if args.scheduler:
        from dask.distributed import Client

        client = Client(args.scheduler)
    try:
        table = kavrel.sweep(session, dict(args.vary), outputs=args.outputs, client=client,
                             workers=args.workers, progress=False if args.no_progress else None)
    finally:
        if client is not None:
            client.close()
    table.to_csv(args.out if args.out else sys.stdout, index=False)
    return 0


class _SweepModule(types.ModuleType):
    """Importing kavrel.sweep makes it an attribute of the package, where the
    function kavrel.sweep stands: the module calls that function, so that
    kavrel.sweep(session, ...) works either way."""

    def __call__(self, *args, **kwargs):
        from .studies import sweep

        return sweep(*args, **kwargs)


if __name__ == "__main__":
    sys.exit(main())
else:
    sys.modules[__name__].__class__ = _SweepModule
