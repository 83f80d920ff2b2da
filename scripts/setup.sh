#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing: among them what the
# plots of every output format need, gnuplot, and epstopdf (texlive-font-utils) with ghostscript for the TEX
# and PDF formats, which the tests run for real. `setup.sh fuzz` also installs clang with its libFuzzer and
# sanitizer runtimes and its OpenMP.
set -euo pipefail
packages=(cmake make g++ gfortran libgtest-dev libgmock-dev libbenchmark-dev pkg-config gnuplot-nox
          texlive-font-utils ghostscript)
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-14-dev libomp-dev) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root (or install these packages by hand): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
