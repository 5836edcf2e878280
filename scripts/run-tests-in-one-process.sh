#!/usr/bin/env bash
# Runs every test executable of a build folder directly, as one process each, its tests shuffled
# and repeated, so that no test depends on another's state or on running alone.
# Usage: scripts/run-tests-in-one-process.sh BUILD_DIR [REPEATS]
set -euo pipefail
build=$1 repeats=${2:-3}
failed=0
for test in "$build"/bin/*_tests; do
  if ! "$test" --gtest_shuffle --gtest_repeat="$repeats" --gtest_brief=1 >"$test.one-process.log" 2>&1; then
    echo "FAILED in one process: $test (see $test.one-process.log)"
    failed=1
  fi
done
exit "$failed"
