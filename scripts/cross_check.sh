#!/usr/bin/env bash
# Builds the program and the unit tests for 64-bit ARM Linux (aarch64), where
# only the baseline grid kernels exist, and runs the tests under qemu-user.
# Installs Debian's cross compiler and qemu-user when missing (apt-get: run as
# root). GoogleTest is built for the target from Debian's sources.
#
#   scripts/cross_check.sh [build folder, default build-aarch64]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-aarch64}
toolchain=$root/cmake/aarch64-linux-gnu.cmake
jobs=$(nproc)

need=()
command -v aarch64-linux-gnu-g++ >/dev/null || need+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || need+=(qemu-user)
command -v cmake >/dev/null || need+=(cmake)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi

# GoogleTest for the target, installed below a root of its own that the
# toolchain file searches.
gtest_root=$root/$build/googletest-root
cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build/googletest" -j"$jobs"
DESTDIR=$gtest_root cmake --install "$build/googletest" >/dev/null

# The program and its unit tests; no Python module, benchmarks or line editing
# (their libraries are not installed for the target).
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build/kavrel" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$gtest_root" -DKAVREL_PYTHON=OFF -DKAVREL_BUILD_BENCHMARKS=OFF \
  -DKAVREL_LINE_EDITING=OFF "${launcher[@]}" >/dev/null
cmake --build "$build/kavrel" -j"$jobs"
file "$build/kavrel/kavrel"
# Under qemu-user a child that posix_spawn cannot start exits with status 127
# instead of failing the spawn, so the two tests of a missing Ghostscript see
# another message than on a real ARM machine: they are left out.
ctest --test-dir "$build/kavrel" --output-on-failure -j"$jobs" \
  -E '^(PdfExport.AMissingConverterIsOneLineAndLeavesThePlotFile|Options.WithoutGhostscriptOneLineSaysSoAndThePlotFileIsWritten)$'
