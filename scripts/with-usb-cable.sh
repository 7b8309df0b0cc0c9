#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command beside a simulated USB cable: starts tavix-sim with the cable SPEC
# (any further tavix-sim options may follow it), runs the command inside the umockdev
# test bed in which the cable is 0403:ECA8 on the USB, then stops the simulator and
# exits with the command's exit code.
#
#   scripts/with-usb-cable.sh kind=2,version=1.05 -- build/dev/cli/tavix-cli search --usb
#   scripts/with-usb-cable.sh kind=2,version=1.05 --cable kind=3 -- COMMAND   # serial ones too
#
# TAVIX_SIM names the simulator (default: build/dev/sim/tavix-sim of this tree).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
sim=${TAVIX_SIM:-$here/build/dev/sim/tavix-sim}
if [ "$#" -lt 3 ]; then
  echo "usage: $0 SPEC [tavix-sim options] -- COMMAND [ARG...]" >&2
  exit 2
fi
spec=$1
shift
simargs=""
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  simargs="$simargs $1"
  shift
done
if [ "$#" -lt 2 ]; then
  echo "$0: no command after --" >&2
  exit 2
fi
shift

out=$(mktemp /tmp/tavix-usb-sim.XXXXXX)
# shellcheck disable=SC2086
"$sim" --usb-cable "$spec" $simargs >"$out" &
simpid=$!
trap 'kill "$simpid" 2>/dev/null; wait "$simpid" 2>/dev/null; rm -f "$out"' EXIT
tries=0
until grep -q '^; tavix-sim ready' "$out"; do
  if ! kill -0 "$simpid" 2>/dev/null || [ "$tries" -ge 300 ]; then
    echo "$0: the simulator did not start" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
UMOCKDEV_DIR=$(sed -n 's/^; UMOCKDEV_DIR=//p' "$out")
export UMOCKDEV_DIR
# The serial cables' settings, for a command that wants them (--config "$TAVIX_SIM_SETTINGS").
TAVIX_SIM_SETTINGS=$out
export TAVIX_SIM_SETTINGS
set +e
sh "$here/scripts/in-usb-testbed.sh" "$@"
code=$?
exit "$code"
