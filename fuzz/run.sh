#!/usr/bin/env bash
# Runs one libFuzzer program for a bounded time on its seeds and the corpus it has grown so far:
#   fuzz/run.sh BUILD_DIR NAME SECONDS
# The full log goes to BUILD_DIR/fuzz-NAME.log; inputs that crash, hang or trip a sanitizer are written to
# BUILD_DIR/fuzz-artifacts/NAME/. Exits non-zero when the run found something.
set -euo pipefail
build=$(realpath "$1")
name=$2
seconds=$3
here=$(cd "$(dirname "$0")" && pwd)
corpus="$build/fuzz-corpus/$name"
artifacts="$build/fuzz-artifacts/$name"
mkdir -p "$corpus" "$artifacts"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1
      -artifact_prefix="$artifacts/")
if [ -f "$here/$name.dict" ]; then args+=(-dict="$here/$name.dict"); fi
seeds=()
if [ -d "$here/seeds/$name" ]; then seeds+=("$here/seeds/$name"); fi
# The input files are written and read once per execution: a memory file system keeps that fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
echo "== fuzz_$name: $seconds s"
status=0
"$build/fuzz/fuzz_$name" "${args[@]}" "$corpus" "${seeds[@]}" > "$build/fuzz-$name.log" 2>&1 || status=$?
grep -E "^(#[0-9]+[[:space:]]+DONE|==[0-9]+==ERROR|SUMMARY|stat::number_of_executed_units|stat::average_exec_per_sec|Test unit written|.*runtime error)" \
  "$build/fuzz-$name.log" || true
exit $status
