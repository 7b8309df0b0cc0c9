#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds and runs the tests in stages:
#   dev   the normal build: every test;
#   asan  address, leak and undefined-behaviour sanitizers: every test except those
#         labelled `slow`;
#   tsan  thread sanitizer: the tests labelled `tsan` (the search and its probe
#         threads, closing the window during a search, updates on their threads,
#         the LAN and socket tests);
#   package  the Debian packages of the dev build, installed, used and purged on a
#         fresh Debian root (scripts/check-package.sh);
#   fuzz  every fuzz target for 30 s over its seed corpus (scripts/fuzz.sh);
#   licence  every source, script and build file carries its SPDX line
#         (scripts/spdx.sh check), once the tree carries the lines at all.
# A stage that fails does not stop the ones after it. The script ends with the CTest
# summary of each stage and exits non-zero when any stage failed.
set -u
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh || exit 1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
# Paths below the checkout are hashed relative to it, so a fresh clone reuses what any
# other checkout on this machine compiled (the debug info then names the first one's
# folders; nothing reads them).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
jobs="$(nproc)"
# Most tests wait on a simulated line or on a time-out rather than compute: twice as
# many tests as cores keep the cores busy. The thread sanitizer's tests do compute.
test_jobs=$((jobs * 2))
logs=build/ci
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.status "$logs"/*.times
failed=""
begun=$(date +%s)

# elapsed SINCE: minutes and seconds from SINCE (seconds of the epoch) until now.
elapsed() {
  seconds=$(($(date +%s) - $1))
  echo "$((seconds / 60)) min $((seconds % 60)) s"
}

# build NAME [TARGET...]: configures and builds the preset NAME, everything when no
# target is named. False when that fails; the stage then runs no tests.
build() {
  name="$1"
  shift
  [ "$#" -gt 0 ] && set -- --target "$@"
  started=$(date +%s)
  if cmake --preset "$name" && cmake --build --preset "$name" -j "$jobs" "$@"; then
    echo "$name: built in $(elapsed "$started")" >"$logs/$name.times"
    return 0
  fi
  echo "$name: the build failed after $(elapsed "$started")" >"$logs/$name.log"
  failed="$failed $name"
  return 1
}

# run NAME PARALLEL CTEST-ARGUMENTS...: runs the tests of the preset NAME, PARALLEL at a
# time; the output is kept for the summary at the end.
run() {
  name="$1"
  parallel="$2"
  shift 2
  started=$(date +%s)
  { ctest --preset "$name" -j "$parallel" --no-label-summary "$@"; echo $? >"$logs/$name.status"; } 2>&1 |
    tee "$logs/$name.log"
  echo "$name: tested in $(elapsed "$started")" >>"$logs/$name.times"
  # CTest finds no test (a label that names none) without failing: that fails here.
  if [ "$(cat "$logs/$name.status")" != 0 ] || ! grep -q "^100% tests passed" "$logs/$name.log"; then
    failed="$failed $name"
  fi
}

# The licence lines: `sh scripts/spdx.sh add` puts them into the tree, and from then on
# (the top CMakeLists.txt carries one) a file without its line fails the stage.
if grep -q "SPDX-License-Identifier" CMakeLists.txt; then
  sh scripts/spdx.sh check >"$logs/licence.log" 2>&1 || failed="$failed licence"
else
  echo "the tree carries no licence lines yet (sh scripts/spdx.sh add): not checked" >"$logs/licence.log"
fi

build dev && run dev "$test_jobs" --timeout 600
started=$(date +%s)
if sh scripts/check-package.sh >"$logs/package.log" 2>&1; then
  echo "package: checked in $(elapsed "$started")" >"$logs/package.times"
else
  echo "package: failed after $(elapsed "$started")" >"$logs/package.times"
  failed="$failed package"
fi
build asan && run asan "$test_jobs" --label-exclude slow --timeout 600
build tsan test_device test_app test_lan test_net test_cli test_update test_service test_access_mail test_param test_gsm tavix-cli tavix-sim-lan &&
  run tsan "$jobs" --label-regex tsan --timeout 600

# Fuzzing: every target a short while over its seed corpus (scripts/fuzz.sh).
if sh scripts/fuzz.sh 30 >"$logs/fuzz.log" 2>&1; then
  :
else
  failed="$failed fuzz"
fi

echo
[ -n "$failed" ] && echo "stages that failed:$failed"
echo "all stages: $(elapsed "$begun")"
echo "== package ($(sed 's/^[a-z]*: //' "$logs/package.times" 2>/dev/null))"
tail -n 12 "$logs/package.log"
echo "== licence"
tail -n 20 "$logs/licence.log"
echo "== fuzz"
tail -n 45 "$logs/fuzz.log"
for name in dev asan tsan; do
  echo "== $name ($(cat "$logs/$name.times" 2>/dev/null | sed 's/^[a-z]*: //' | paste -sd, -))"
  sed -n '/tests passed, \|tests failed out of\|: the build failed/,$p' "$logs/$name.log"
done
[ -z "$failed" ]
