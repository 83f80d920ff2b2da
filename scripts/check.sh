#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# in the Release build and in the AddressSanitizer + UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELKOR_REQUIRE_GFORTRAN=ON -DVELKOR_REQUIRE_GNUPLOT=ON -DVELKOR_REQUIRE_EPSTOPDF=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVELKOR_SANITIZE=ON -DVELKOR_BENCH=OFF -DVELKOR_REQUIRE_GFORTRAN=ON -DVELKOR_REQUIRE_GNUPLOT=ON -DVELKOR_REQUIRE_EPSTOPDF=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
