#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with mingw-w64 what does not need Qt (the conversions, the
# analysis, the system services, the device layer, the simulated QUORVADLL.dll and their tests)
# and runs the tests under Wine: through ctest, then each executable in one process, shuffled and
# repeated; once optimised (Release, in BUILD_DIR) and once unoptimised (Debug, in
# BUILD_DIR-debug), since an unoptimised build calls the C library where an optimised one uses
# instructions. Wine gets a prefix of its own in a temporary folder, removed at the end; no
# display is needed. scripts/install-deps.sh installs the compiler, Wine and GoogleTest's sources.
# Usage: scripts/test-windows-cross.sh [BUILD_DIR]   (build-mingw unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-mingw}
builds=("$build:Release" "$build-debug:Debug")
jobs=$(nproc)

for entry in "${builds[@]}"; do
  cmake -S . -B "${entry%%:*}" -G Ninja -DCMAKE_BUILD_TYPE="${entry##*:}" \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
  cmake --build "${entry%%:*}" -j "$jobs"
done

# The Wine loader the builds run their tests with.
wine=$(sed -n 's/^QUORVA_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -z "$wine" ] || [ ! -x "$wine" ]; then
  echo "No Wine to run the Windows tests with; scripts/install-deps.sh installs it" >&2
  exit 1
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorva-wine.XXXXXX")
export WINEDEBUG=-all
# No .NET or HTML engine is offered for installation into the new prefix, and no window is shown.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# One Wine server and its services for the whole run, set up before the first test and detached
# from this script's output, so that no test's output stays open behind a service it started.
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot --init </dev/null >/dev/null 2>&1

failed=0
for entry in "${builds[@]}"; do
  dir=${entry%%:*}
  # A Wine process that dies before a test's main has been seen once in a fresh prefix (no
  # output, exit code not 0); ctest tries such a test once more. The runs in one process below
  # have no second try.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2 || failed=1

  for test in "$dir"/bin/*_tests.exe; do
    if ! (cd "$dir/bin" && "$wine" "./$(basename "$test")" --gtest_shuffle --gtest_repeat=3 \
            --gtest_brief=1) >"$test.one-process.log" 2>&1; then
      echo "FAILED in one process under Wine: $test (see $test.one-process.log)"
      failed=1
    fi
  done
done
exit "$failed"
