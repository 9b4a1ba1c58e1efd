#!/usr/bin/env bash
# Tests the installation and the Debian packages of a configured build folder,
# installing nothing into the machine's own folders (everything goes below a
# temporary folder):
#   - the man page renders without warnings and names the options of --help;
#   - cmake --install into a temporary DESTDIR, with the prefix /usr and with
#     the configured prefix, puts the expected files below the prefix and
#     nowhere else; the installed program runs an example setup (ENTER, g, q),
#     and man finds the installed page;
#   - the installed Python package imports with Debian's python3 from a folder
#     on its search path and evaluates an example (skipped, and said so, while
#     the module is not built);
#   - cpack -G DEB builds the packages: their control fields, their file lists
#     (unpacked with dpkg-deb -x), a simulated apt installation of them, and
#     lintian (no errors, no warnings).
#
#   scripts/package_test.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
ok() { echo "package: ok: $*"; }
fail() {
  echo "package: FAILED: $*"
  failed=$((failed + 1))
}
# check <what> <command ...>: the command must succeed.
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}
# same_lines <what> <expected file> <actual file>
same_lines() {
  if diff -u "$2" "$3" >"$work/diff"; then
    ok "$1"
  else
    fail "$1"
    cat "$work/diff"
  fi
}
# The files and links below a folder, relative to it, sorted.
files_below() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }
render_man() { LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1"; }

cmake --build "$build" --target kavrel kavrel_docs >/dev/null
config=$build/CPackConfig.cmake
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
arch=$(dpkg --print-architecture)
with_python=no
grep -q '^set(CPACK_COMPONENTS_ALL ".*python' "$config" && with_python=yes

# ---------------------------------------------------------------- man page
render_man doc/kavrel.1 >"$work/man.txt" 2>"$work/man-warnings.txt"
check "the man page renders without warnings" test ! -s "$work/man-warnings.txt"
cat "$work/man-warnings.txt"
# --help and the man page: the same options (short and long), and the usage
# line of --help is the man page's first synopsis line.
"$build/kavrel" --help >"$work/help.txt"
section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name) } inside' "$work/man.txt"; }
options() { grep -oE -- '(^|[][ ,])--?[a-zA-Z][a-zA-Z-]*' | sed 's/^[][ ,]//' | LC_ALL=C sort -u; }
options <"$work/help.txt" >"$work/help-options"
section OPTIONS | options >"$work/man-options"
same_lines "--help and the man page name the same options" "$work/help-options" "$work/man-options"
usage=$(sed -n 's/^Usage: //p' "$work/help.txt" | tr '[:upper:]' '[:lower:]')
synopsis=$(section SYNOPSIS | sed -n '2s/^ *//p' | tr '[:upper:]' '[:lower:]')
check "the man page's synopsis \"$synopsis\" is the usage line of --help" test "$usage" = "$synopsis"
program_version=$("$build/kavrel" --version)
check "the package version $version is the program's ($program_version)" \
  test "kavrel ${version%.0}" = "$program_version" -o "kavrel $version" = "$program_version"

# ---------------------------------------------------------------- cmake --install
# The kavrel package's files below the prefix.
cat >"$work/kavrel-files" <<'EOF'
bin/kavrel
share/doc/kavrel/README.md
share/doc/kavrel/changelog.gz
share/doc/kavrel/copyright
share/doc/kavrel/examples/offset12.par
share/doc/kavrel/examples/offset80.par
share/doc/kavrel/examples/sym32.par
share/lintian/overrides/kavrel
share/man/man1/kavrel.1.gz
EOF

# install_into <root> <prefix>: cmake --install with DESTDIR=<root>.
install_into() {
  DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$work/install.log"
}

# The Python package installed below <root><prefix>: checks that Debian's
# python3 searches its folder (with the prefix as installed), imports it from
# there and evaluates an example setup with it.
check_python_import() {
  local root=$1 prefix=$2 init folder example=$top/examples/sym32.par
  init=$(cd "$root" && find . -path '*/kavrel/__init__.py' | head -n 1)
  if [ -z "$init" ]; then
    fail "the Python package is installed below $prefix"
    return
  fi
  folder=${init#.}
  folder=${folder%/kavrel/__init__.py}
  if /usr/bin/python3 -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$folder"; then
    ok "Debian's python3 searches $folder"
  else
    fail "Debian's python3 does not search $folder"
  fi
  if /usr/bin/python3 - "$root$folder" "$example" <<'EOF'; then
import sys
sys.path.insert(0, sys.argv[1])
import kavrel
assert kavrel.__file__.startswith(sys.argv[1]), kavrel.__file__
kavrel.Session.load(sys.argv[2]).evaluate()
EOF
    ok "the installed Python package imports and evaluates an example (prefix $prefix)"
  else
    fail "the installed Python package imports and evaluates an example (prefix $prefix)"
  fi
}

configured_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
for prefix in /usr "$configured_prefix"; do
  root=$work/root$(echo "$prefix" | tr / _)
  install_into "$root" "$prefix"
  files_below "$root" | grep -v "^${prefix#/}/" >"$work/outside" || true
  check "cmake --install (prefix $prefix) writes nothing outside the prefix" test ! -s "$work/outside"
  cat "$work/outside"
  if [ "$with_python" = no ]; then
    files_below "$root$prefix" >"$work/installed"
    same_lines "cmake --install (prefix $prefix) installs the program's files" \
      "$work/kavrel-files" "$work/installed"
  else
    check_python_import "$root" "$prefix"
  fi
done

# The installed program (prefix /usr) on a copy of an example setup.
root=$work/root_usr
mkdir "$work/run"
cp "$root/usr/share/doc/kavrel/examples/offset80.par" "$work/run/"
status=0
(cd "$work/run" && printf '\ng\nq\n' | "$root/usr/bin/kavrel" ./offset80.par >console.txt 2>errors.txt) ||
  status=$?
check "the installed program runs an example setup and quits with status 0" test "$status" -eq 0
check "it writes the report and the plot beside the setup" \
  grep -q 'See files  ===>  ./offset80.ps and .txt' "$work/run/console.txt"
check "the report holds the example's design (the feed 0.75 m along y)" \
  grep -Eq 'Feed offsets in x, y and z +0\.000 +0\.750 +0\.000 m' "$work/run/offset80.txt"
check "the plot is PostScript" grep -q '^%!PS' "$work/run/offset80.ps"
check "nothing on standard error" test ! -s "$work/run/errors.txt"
check "man finds the installed page" \
  test "$(MANPATH=$root/usr/share/man man -w kavrel)" = "$root/usr/share/man/man1/kavrel.1.gz"
render_man "$root/usr/share/man/man1/kavrel.1.gz" >/dev/null 2>"$work/man-warnings.txt"
check "the installed man page renders without warnings" test ! -s "$work/man-warnings.txt"

# ---------------------------------------------------------------- packages
cpack --config "$config" -G DEB -B "$work/debs" >"$work/cpack.log" 2>&1 ||
  {
    cat "$work/cpack.log"
    fail "cpack -G DEB"
  }
deb=$work/debs/kavrel_${version}_${arch}.deb
check "cpack gives kavrel_${version}_${arch}.deb" test -f "$deb"

field() { dpkg-deb -f "$1" "$2"; }
if [ -f "$deb" ]; then
  check "kavrel: version $version" test "$(field "$deb" Version)" = "$version"
  check "kavrel: depends on the C and C++ run-time libraries" \
    grep -q 'libc6 (>= .*libstdc++6 (>= ' <<<"$(field "$deb" Depends)"
  check "kavrel: recommends ghostscript" test "$(field "$deb" Recommends)" = ghostscript
  mkdir -p "$work/x"
  dpkg-deb -x "$deb" "$work/x/kavrel"
  files_below "$work/x/kavrel/usr" >"$work/packaged"
  same_lines "kavrel: the file list" "$work/kavrel-files" "$work/packaged"
  check "kavrel: the packaged program runs" \
    test "$("$work/x/kavrel/usr/bin/kavrel" --version)" = "$program_version"
fi

python_deb=$work/debs/python3-kavrel_${version}_${arch}.deb
if [ "$with_python" = yes ]; then
  check "cpack gives python3-kavrel_${version}_${arch}.deb" test -f "$python_deb"
  if [ -f "$python_deb" ]; then
    check "python3-kavrel: version $version" test "$(field "$python_deb" Version)" = "$version"
    # The module loads only into the Python version it was built for: Debian's.
    python_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
    python_next=${python_version%.*}.$((${python_version#*.} + 1))
    depends="python3 (>= $python_version~), python3 (<< $python_next), python3-numpy, python3-astropy"
    check "python3-kavrel: depends on $depends" \
      test "$(field "$python_deb" Depends | cut -c1-${#depends})" = "$depends"
    check "python3-kavrel: recommends python3-pandas and python3-distributed" \
      test "$(field "$python_deb" Recommends)" = "python3-pandas, python3-distributed"
    mkdir -p "$work/x"
    dpkg-deb -x "$python_deb" "$work/x/python"
    files_below "$work/x/python/usr" >"$work/python-packaged"
    # The module's Python sources and its compiled part in Debian's folder.
    {
      for f in python/kavrel/*.py "$build"/python/kavrel/_kavrel*.so; do
        echo "lib/python3/dist-packages/kavrel/${f##*/}"
      done
      echo share/doc/python3-kavrel/changelog.gz
      echo share/doc/python3-kavrel/copyright
    } | LC_ALL=C sort >"$work/python-files"
    same_lines "python3-kavrel: the file list" "$work/python-files" "$work/python-packaged"
    check_python_import "$work/x/python" /usr
    # Together the two packages hold exactly what cmake --install installs.
    cat "$work/kavrel-files" "$work/python-packaged" | LC_ALL=C sort >"$work/both"
    files_below "$work/root_usr/usr" >"$work/installed"
    same_lines "the two packages hold what cmake --install installs" "$work/both" "$work/installed"
  fi
else
  echo "package: skipped: the Python module is not built (no install component \"python\"):" \
    "the python3-kavrel package and the import of the installed module are not tested"
  check "no python3-kavrel package without the module" test ! -e "$python_deb"
fi

# apt would install them with their dependencies (a simulation: nothing is installed).
if apt-get install -s --no-install-recommends "$work"/debs/*.deb >"$work/apt.txt" 2>&1 &&
  grep -q '^Inst kavrel ' "$work/apt.txt"; then
  ok "apt install ./kavrel_*.deb would install it with its dependencies"
else
  fail "apt install ./kavrel_*.deb would not install it"
  cat "$work/apt.txt"
fi

# lintian reads the overrides installed with each package.
if lintian --fail-on error,warning "$work"/debs/*.deb >"$work/lintian.txt" 2>&1; then
  ok "lintian: no errors and no warnings"
else
  fail "lintian"
fi
grep -v '^running with root privileges' "$work/lintian.txt" || true

echo "package: $failed failed"
[ "$failed" -eq 0 ]
