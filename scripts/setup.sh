#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
# `setup.sh example` also installs what the plots of every output format need: gnuplot, epstopdf
# (texlive-font-utils) and ghostscript for the TEX and PDF formats; `setup.sh fuzz` clang with its libFuzzer
# and sanitizer runtimes and its OpenMP.
set -euo pipefail
packages=(cmake make g++ gfortran libgtest-dev libgmock-dev libbenchmark-dev pkg-config gnuplot-nox)
case "${1:-}" in
  example) packages+=(texlive-font-utils ghostscript) ;;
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
