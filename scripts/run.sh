#!/usr/bin/env bash
# Installs what building needs (when missing), builds kavrel and starts it in
# the current directory. Arguments are passed on: ./scripts/run.sh --pdf
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/editline/readline.h ] || need+=(libedit-dev)
command -v gs >/dev/null || need+=(ghostscript)  # for --pdf
if [ ${#need[@]} -gt 0 ]; then
  echo "run.sh: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi

echo "run.sh: configuring the build in $top/build"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# The first build compiles every source file (a few minutes on two cores);
# later builds compile only what changed. Make shows how far it is.
echo "run.sh: building kavrel"
cmake --build "$top/build" -j"$(nproc)" --target kavrel
echo "run.sh: starting $top/build/kavrel in $PWD"
exec "$top/build/kavrel" "$@"
