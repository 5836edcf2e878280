#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and run, if any is missing.
# xdotool drives the programs in real windows for the close tests; libxcb1-dev is the X library
# the window layer asks for the atoms of a close request.
# mingw-w64, Wine and GoogleTest's sources make and run the Windows cross-build's tests.
# Clang with its sanitizer and libFuzzer runtimes builds the fuzz targets.
# The production test reads plans and writes reports with nlohmann-json; its tests parse JUnit
# XML and rendered pages with libxml2 and render the HTML report in headless Chromium.
# libssl-dev gives the SHA-256 of the plans and correction curves a run names.
# SQLite, libpq and nlohmann-json build the results store; the PostgreSQL server is the one the
# test command starts for the store's tests (scripts/with-postgres.sh); zlib packs the store's
# spectra.
# PortAudio, JACK's library and nlohmann's JSON build the sound card's QUORVADLL; jackd2 is the
# JACK server its tests run on.
# cpp-httplib is the HTTP server of `quorva-measure serve`, the line's read-only pages: a well-kept
# server, so that no request is parsed by hand.
# MPFR is the oracle of the elementary functions' accuracy tests; nlohmann-json writes and, in the
# tests, reads quorva-measure's JSON.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libfftw3-dev locales fonts-liberation fonts-dejavu-core xvfb xauth imagemagick
          libxcb1-dev xdotool libssl-dev libmpfr-dev
          g++-mingw-w64-x86-64-posix wine wine64 googletest
          clang-14 libclang-rt-14-dev
          libsqlite3-dev libpq-dev nlohmann-json3-dev postgresql zlib1g-dev
          portaudio19-dev libjack-jackd2-dev jackd2
          libxml2-dev chromium libcpp-httplib-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the tests of the locale-free conversions and of the code page run in.
for locale in de_DE.UTF-8 de_DE.ISO-8859-1; do
  normalized=$(echo "${locale}" | tr 'A-Z' 'a-z' | tr -d '-')
  if ! locale -a | tr 'A-Z' 'a-z' | tr -d '-' | grep -qx "${normalized}"; then
    $sudo localedef -i "${locale%%.*}" -f "${locale#*.}" "${locale}"
  fi
done
