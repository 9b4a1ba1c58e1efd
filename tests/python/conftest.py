"""Shared fixtures: the console program, the example setups and fresh sessions."""

import os
import pathlib
import subprocess

import pytest

import kavrel

SOURCE_DIR = pathlib.Path(os.environ.get("KAVREL_SOURCE_DIR", pathlib.Path(__file__).parents[2]))


@pytest.fixture
def console(tmp_path):
    """Runs the console program on typed lines in tmp_path; returns its output."""
    binary = os.environ.get("KAVREL_BINARY")
    if not binary:
        pytest.skip("KAVREL_BINARY names the console program (set by ctest)")

    def run(lines, *args):
        done = subprocess.run([binary, *map(str, args)], input="\n".join(lines) + "\n",
                              capture_output=True, text=True, cwd=tmp_path, timeout=300)
        assert done.returncode == 0, done.stderr
        return done.stdout

    return run


@pytest.fixture
def example(tmp_path):
    """A copy of an example setup file in tmp_path."""

    def copy(name):
        target = tmp_path / name
        target.write_bytes((SOURCE_DIR / "examples" / name).read_bytes())
        return target

    return copy


@pytest.fixture
def quick():
    """The defaults with a coarse ray grid, for tests that need many evaluations."""
    s = kavrel.Session()
    s[30] = 8
    s[31] = 12
    s[32] = 12
    return s
