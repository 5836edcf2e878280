#!/usr/bin/env bash
# Builds the suite and runs every test: once in an optimised build (through ctest, then each
# executable in one process, shuffled and repeated), once under ASan and UBSan, then what does not
# need Qt cross-built for Windows and tested under Wine; last the parsers of outside text under a
# fuzzer for a few seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."
# The layers of docs/architecture.md against every include and link, before anything is built.
python3 scripts/check-layers.py
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
# The results store's tests write to a PostgreSQL server of their own.
scripts/with-postgres.sh ctest --test-dir build --output-on-failure -j "$jobs"
# The sound card's tests on a JACK server of their own, one at a time: the server runs in real
# time, and a machine loaded by other work can make it drop a period, which the library rightly
# refuses as a drop-out; such a test gets a second try, and fails if it fails twice.
scripts/with-jack.sh ctest --test-dir build --output-on-failure -R '^soundcard' --repeat until-pass:2
scripts/with-postgres.sh scripts/run-tests-in-one-process.sh build 3

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVA_SANITIZE=ON \
      -DQUORVA_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
scripts/with-postgres.sh ctest --test-dir build-asan --output-on-failure -j "$jobs"
scripts/with-jack.sh ctest --test-dir build-asan --output-on-failure -R '^soundcard' \
    --repeat until-pass:2

scripts/test-windows-cross.sh build-mingw

# The fuzz targets, a few seconds each.
scripts/fuzz.sh
