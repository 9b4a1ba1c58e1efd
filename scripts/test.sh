#!/usr/bin/env bash
# Installs what the tests need (when missing), builds everything and runs every
# test; then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each long phase says what it is doing before it starts.
phase() { printf '\n== test.sh: %s\n' "$*"; }

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v gs >/dev/null || need+=(ghostscript)
[ -d /usr/include/gtest ] || need+=(libgtest-dev libgmock-dev)
[ -d /usr/include/benchmark ] || need+=(libbenchmark-dev)
[ -f /usr/include/editline/readline.h ] || need+=(libedit-dev)
# The installation and package checks: man, cpack's dpkg-shlibdeps and file, lintian.
command -v man >/dev/null || need+=(man-db)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
command -v lintian >/dev/null || need+=(lintian)
# The Python module and its tests, for Debian's python3.
[ -f /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
compgen -G "/usr/include/python3*/Python.h" >/dev/null || need+=(python3-dev)
for module in pytest numpy astropy matplotlib pandas distributed tqdm; do
  /usr/bin/python3 -c "import $module" 2>/dev/null || need+=("python3-$module")
done
# The fuzz targets: clang and its libFuzzer runtime.
command -v clang++ >/dev/null || need+=(clang)
compgen -G "$(clang++ -print-runtime-dir 2>/dev/null)/libclang_rt.fuzzer*.a" >/dev/null ||
  need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  phase "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi

phase "building everything in build/ (Release: the program, unit tests, benchmarks, Python module)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVREL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j"$(nproc)"
compgen -G "build/python/kavrel/_kavrel*.so" >/dev/null || {
  echo "test.sh: the Python module was not built (pybind11-dev and python3-dev are needed)" >&2
  exit 1
}
phase "running the unit tests (build/)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
phase "checking the installation and the Debian packages (scripts/package_test.sh)"
scripts/package_test.sh build

# Light optimisation and line tables only: the sanitized build compiles
# faster, and its reports still name files and lines.
phase "building everything again in build-asan/ with AddressSanitizer and" \
  "UndefinedBehaviorSanitizer (several minutes)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DKAVREL_SANITIZE=ON -DKAVREL_PYTHON=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
phase "running the unit tests under the sanitizers (build-asan/)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

phase "fuzzing: each target for 45 s, two at a time (scripts/fuzz.sh)"
scripts/fuzz.sh 45
