#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with Clang (libFuzzer, ASan, UBSan) and runs each for a few
# seconds on its corpus in fuzz/corpus/<target>/. New inputs go to a temporary folder, so the
# repository's corpus stays as it is; an input that breaks a target is kept there and named.
# FUZZ_SECONDS sets the time per target; QUORVA_FUZZ_BUILD_DIR the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVA_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-5}
targets=(fuzz_whole_number fuzz_decimal_number fuzz_program_file fuzz_simulator_configuration
         fuzz_trace_path fuzz_loader_command_line fuzz_plan_text fuzz_recorded_words)

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVA_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  if "$build/bin/$target" -max_total_time="$seconds" -print_final_stats=0 \
       -artifact_prefix="$work/$target/" "$work/$target" "fuzz/corpus/$target" \
       >"$work/$target.log" 2>&1; then
    echo "fuzz: $target: no finding in ${seconds} s"
  else
    failed=1
    echo "fuzz: $target: FINDING"
    tail -n 30 "$work/$target.log"
    for input in "$work/$target"/crash-* "$work/$target"/leak-* "$work/$target"/timeout-*; do
      [ -e "$input" ] && echo "input: $(od -An -c "$input" | head -n 5)"
    done
  fi
done
exit "$failed"
