#!/bin/sh
# Installs the build into a fresh prefix, as a user would, and runs both installed programs with -h from a
# scratch directory: each must start without the build tree, print its usage line and exit with status 0.
# Arguments: cmake, the build directory.
set -eu
cmake=$1 build=$(cd "$2" && pwd -P)

work=$(mktemp -d "${TMPDIR:-/tmp}/velkor_install_XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log"
mkdir "$work/run"
cd "$work/run"

status=0
# The program's name, then its first usage line exactly as printed.
check() {
  program=$work/prefix/bin/$1 usage=$2
  if [ ! -x "$program" ]; then
    echo "$1 was not installed into <prefix>/bin" >&2
    status=1
    return
  fi
  # Every shared library is found, and none in the build tree.
  ldd "$program" > "$work/$1.ldd"
  if grep -e 'not found' -e "$build" "$work/$1.ldd" >&2; then
    echo "$1: a library is missing or comes from the build tree" >&2
    status=1
  fi
  rc=0
  env -u LD_LIBRARY_PATH "$program" -h > "$work/$1.out" 2> "$work/$1.err" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$1 -h: exit status $rc, expected 0" >&2
    cat "$work/$1.err" >&2
    status=1
  fi
  if ! grep -q -x -F -e "$usage" "$work/$1.out"; then
    echo "$1 -h: the usage line is missing; the output was:" >&2
    cat "$work/$1.out" >&2
    status=1
  fi
}

check velkor 'usage: velkor [[-i|--input] <inputfilename>] [[-o|--output] <outputformat>]'
check drevane 'usage: drevane <datafile> <it_0> <tolerance>'
exit $status
