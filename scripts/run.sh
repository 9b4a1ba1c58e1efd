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
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target kavrel >/dev/null
exec "$top/build/kavrel" "$@"
