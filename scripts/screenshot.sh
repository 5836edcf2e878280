#!/usr/bin/env bash
# Starts a built program from build/bin on a virtual display and saves a screenshot of it.
# Usage: scripts/screenshot.sh PROGRAM OUT.png [SECONDS] [ARGUMENTS...]
# QUORVA_BUILD_DIR names another build folder than build.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1 out=$(realpath -m "$2") wait=${3:-2}
shift $(( $# < 3 ? $# : 3 ))
display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$! app=""
trap 'kill ${app:+"$app"} "$xvfb" 2>/dev/null || true' EXIT
sleep 1
(cd "${QUORVA_BUILD_DIR:-build}/bin" && DISPLAY=$display exec "./$program" "$@") &
app=$!
sleep "$wait"
DISPLAY=$display import -window root "$out"
echo "saved $out"
