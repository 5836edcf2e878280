#!/usr/bin/env bash
# Builds the suite and starts QuorvaTest on the simulated device, in the programs' folder so
# that it finds Calib102.OUT there. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
There is no display to open QuorvaTest's window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Built in build/bin. To run it on a virtual display:
    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/run.sh
or take a screenshot of it:
    scripts/screenshot.sh QuorvaTest /tmp/quorvatest.png
MSG
  exit 2
fi
cd build/bin
exec ./QuorvaTest
