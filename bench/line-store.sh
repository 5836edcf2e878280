#!/usr/bin/env bash
# Fills a results store with a line's day of simulated units, for the line's pages, their
# screenshots and the server's load test: UNITS units of the plan bench/line-plan.json over three
# stations, each unit its own seed with a unit-to-unit spread, every ninth with a distortion
# that fails it, the failing ones tested again (a repaired unit: another seed), and calibrator
# checks of both microphones between them. Six runs at a time.
#   bench/line-store.sh BUILD_DIR STORE [UNITS]
set -euo pipefail
build=$(cd "$1" && pwd)
store=$2
units=${3:-120}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The plan names its DSP program relative to itself: a copy beside the built one.
sed "s|@PROGRAM@|$build/bin/Calib102.OUT|" "$here/line-plan.json" > "$work/plan.json"
measure=$build/bin/quorva-measure
"$measure" store init --store "$store" > /dev/null

calibrate() {  # MIC LEVEL_READ_OFFSET
  QUORVA_SIM_CALIBRATOR="$1:94:1000" QUORVA_SIM_MIC_OFFSET="$1:$2" \
    "$measure" calibrate --mic "$1" --reference-level 94 --calibrator-serial CAL-7 \
    --operator "Line lead" --station A --store "$store" --readings 3 \
    --program "$build/bin/Calib102.OUT" > /dev/null 2>&1 || true
}

unit() {  # N
  local n=$1 stations=(A B C) extra=()
  local station=${stations[$((n % 3))]}
  (( n % 9 == 4 )) && extra=(QUORVA_SIM_DISTORTION=1:6)
  if ! env QUORVA_SIM_SEED="$n" QUORVA_SIM_UNIT_SPREAD=0.25 "${extra[@]}" \
      "$measure" run "$work/plan.json" --serial "QV2-$(printf %05d "$n")" --station "$station" \
      --operator "Op $station" --store "$store" > /dev/null; then
    env QUORVA_SIM_SEED=$((n + 100000)) QUORVA_SIM_UNIT_SPREAD=0.25 \
      "$measure" run "$work/plan.json" --serial "QV2-$(printf %05d "$n")" --station B \
      --operator "Op rework" --store "$store" > /dev/null || true
  fi
}
export -f unit
export measure store work build

calibrate 1 -0.10
calibrate 2 0.05
seq 1 "$units" | xargs -P 6 -I{} bash -c 'unit {}'
calibrate 1 -0.12
calibrate 2 0.08
calibrate 1 3.5   # a microphone knocked: its check is refused
calibrate 1 -0.11
