#!/usr/bin/env bash
# Runs a command beside a JACK server of its own: Debian's jackd2 with its dummy backend at
# 24000 Hz, two capture and two playback ports, 256 frames a period, in real time, without
# real-time privileges or hardware, under a server name no other run uses. The command finds it
# through JACK_DEFAULT_SERVER (the sound card's tests through QUORVA_TEST_JACK_SERVER too); the
# server is stopped when the command ends, also when it fails.
# Usage: scripts/with-jack.sh COMMAND [ARGUMENTS...]
set -euo pipefail
rate=24000 period=256
# The dummy backend waits this long between periods: a period's own duration in microseconds.
wait_us=$(( (period * 1000000 + rate / 2) / rate ))
name="quorva-$$-$(date +%s%N)"
folder=$(mktemp -d)
jackd --no-realtime -n "$name" -d dummy -r "$rate" -p "$period" -C 2 -P 2 -w "$wait_us" \
      >"$folder/jackd.log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$folder"
}
trap stop EXIT
if ! jack_wait -w -s "$name" -t 10 >/dev/null 2>&1; then
  echo "with-jack.sh: the JACK server did not start:" >&2
  cat "$folder/jackd.log" >&2
  exit 1
fi
export JACK_DEFAULT_SERVER="$name" QUORVA_TEST_JACK_SERVER="$name"
status=0
"$@" || status=$?
exit "$status"
