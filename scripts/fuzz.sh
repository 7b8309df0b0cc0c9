#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, address and
# undefined-behaviour sanitizers) and runs each of them for SECONDS (default 30) over
# a copy of its seed corpus fuzz/corpus/TARGET, two at a time. The tree's corpora are
# only read: what a run finds goes to a folder under /tmp.
#
#   sh scripts/fuzz.sh [SECONDS]
#
# Fails when a target finds a crash, a leak, a sanitizer report or a hang, and prints
# the log's end and the path of the input that reproduces it
# (build/fuzz/fuzz/tavix-fuzz-TARGET PATH runs it once). The run's folder is kept
# then and removed otherwise.
#
# Environment:
#   TAVIX_FUZZ_RUNS=N       run each target for N executions instead of a time
#   TAVIX_FUZZ_TARGETS="a b" only these targets (names as in fuzz/corpus)
#   TAVIX_FUZZ_KEEP=1       keep the run's folder (grown corpora, logs) also on success
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
case "$SECONDS_EACH" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

BIN=build/fuzz/fuzz
TARGETS="${TAVIX_FUZZ_TARGETS:-$(ls fuzz/corpus)}"
WORK="$(mktemp -d /tmp/tavix-fuzz.XXXXXX)"
# A hang is a finding too: no single input of these parsers takes more than a moment.
LIMITS="-timeout=25 -rss_limit_mb=2048 -print_final_stats=1"
if [ -n "$TAVIX_FUZZ_RUNS" ]; then
  LENGTH="-runs=$TAVIX_FUZZ_RUNS"
else
  LENGTH="-max_total_time=$SECONDS_EACH"
fi

# run TARGET: fuzzes one target in WORK/TARGET; its exit code goes to WORK/TARGET/rc.
run() {
  dir="$WORK/$1"
  mkdir -p "$dir/corpus"
  cp -R "fuzz/corpus/$1/." "$dir/corpus/"
  dict=""
  if [ -f "fuzz/dict/$1.dict" ]; then dict="-dict=fuzz/dict/$1.dict"; fi
  # The settings file is looked up once per COM number (256 times): longer inputs
  # only slow the run down without reaching more of the parser.
  case "$1" in settings-file) dict="$dict -max_len=1024" ;; esac
  start=$(date +%s)
  # shellcheck disable=SC2086
  if "$BIN/tavix-fuzz-$1" $LENGTH $LIMITS $dict -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1; then
    echo 0 >"$dir/rc"
  else
    echo $? >"$dir/rc"
  fi
  echo "fuzz: $1 done in $(( $(date +%s) - start )) s: $(grep -E '^(#[0-9]+|stat::number_of_executed_units)' "$dir/log" | tail -1)"
}

# Two at a time: the machine has two cores.
set -- $TARGETS
while [ "$#" -gt 0 ]; do
  run "$1" &
  first=$!
  second=""
  if [ "$#" -gt 1 ]; then
    run "$2" &
    second=$!
    shift
  fi
  shift
  # A run that broke off leaves no exit code behind; that is reported below.
  wait "$first" || true
  if [ -n "$second" ]; then wait "$second" || true; fi
done

failed=0
for t in $TARGETS; do
  rc="$(cat "$WORK/$t/rc" 2>/dev/null || echo missing)"
  if [ "$rc" != 0 ]; then
    failed=1
    echo "fuzz: $t FAILED (exit $rc); log $WORK/$t/log:" >&2
    tail -n 40 "$WORK/$t/log" >&2 || true
    for f in "$WORK/$t"/crash-* "$WORK/$t"/leak-* "$WORK/$t"/timeout-* "$WORK/$t"/oom-* "$WORK/$t"/slow-unit-*; do
      if [ -e "$f" ]; then echo "fuzz: reproducer: $f (run: $BIN/tavix-fuzz-$t $f)" >&2; fi
    done
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings kept in $WORK" >&2
  exit 1
fi
if [ -n "$TAVIX_FUZZ_KEEP" ]; then
  echo "fuzz: every target ran clean; run folder $WORK"
else
  rm -rf "$WORK"
  echo "fuzz: every target ran clean"
fi
