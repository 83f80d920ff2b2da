#!/bin/sh
# Builds the C client against the installed library, as a user would, and runs it in a fresh directory.
# Arguments: cmake, the build directory, the client source, the C compiler, extra compiler flags.
set -eu
cmake=$1 build=$2 source=$3 cc=$4
shift 4

work=$(mktemp -d "${TMPDIR:-/tmp}/velkor_client_XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log"
pc=$(find "$work/prefix" -name velkor.pc)
if [ -z "$pc" ]; then
  echo "velkor.pc was not installed" >&2
  exit 1
fi
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH

# shellcheck disable=SC2046 # the flags are words
"$cc" -std=c11 -pedantic -Wall -Wextra -Werror "$@" -o "$work/client" "$source" \
  $(pkg-config --cflags --libs velkor) -lm

mkdir "$work/run"
cd "$work/run"
LD_LIBRARY_PATH=$(pkg-config --variable=libdir velkor)
export LD_LIBRARY_PATH
"$work/client"
