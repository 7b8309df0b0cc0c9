#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo: installs what is needed, builds, and opens the desktop program on
# simulated cables.
#
# - tavix-fwgen writes a firmware folder in which some kinds have newer firmware
#   than the cables below;
# - tavix-sim plays six cables of different kinds and versions on pseudo-terminals
#   and one more on USB (0403:ECA8, in a umockdev test bed);
# - a namespace lab (scripts/netns.sh) holds two simulated LAN adapters: a Plover
#   with older firmware than the folder, and an Egret whose firmware is broken (it
#   answers only the emergency loader);
# - a settings file gives the serial cables the numbers COM3 to COM8 and searches the
#   serial ports, the USB and the LAN;
# - tavix opens in the lab's PC namespace (its emergency-loader listener and a LAN
#   search broadcast; nothing may leave this machine) inside the USB test bed, on a
#   virtual display when there is no display.
# Closing the window stops the simulators and removes everything the demo made.
#
# TAVIX_DEMO_LANGUAGE=de starts in German (default: English). Arguments are passed
# on to tavix (for example -UPD).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target tavix tavix-sim tavix-sim-lan tavix-fwgen
BUILD=build/dev

DEMO_DIR="$(mktemp -d /tmp/tavix-demo.XXXXXX)"
LAB="demo$$"
SIM_PID=""
stop_demo() {
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  # Ends the simulated adapters inside the lab as well.
  sh scripts/netns.sh down "$LAB" >/dev/null 2>&1 || true
  rm -rf "$DEMO_DIR"
}
trap stop_demo EXIT
trap 'exit 130' INT TERM

# Firmware on disk: kind 1 1.14, kind 2 1.12, kind 3 1.21, kind 4 1.20, kinds 5 and 6
# 1.12 (with LOADER.UPD for the emergency loader), kind 8 1.30. Kind 7 gets none, so
# its row says "not found".
"$BUILD/sim/fwgen/tavix-fwgen" --out "$DEMO_DIR/BS" \
  --kind 1=1.14 --kind 2=1.12 --kind 3=1.21 --kind 4=1.20 --kind 5=1.12 --kind 6=1.12 --kind 8=1.30 >/dev/null

# The LAN: a PC and two adapters on a segment of their own.
sh scripts/netns.sh up "$LAB" 2 >/dev/null
sh scripts/netns.sh exec "tavix-$LAB-dev1" "$BUILD/sim/lan/tavix-sim-lan" --kind 5 --firmware-version 1.00 \
  --name DEMO-PLOVER >"$DEMO_DIR/lan1.out" 2>&1 &
sh scripts/netns.sh exec "tavix-$LAB-dev2" "$BUILD/sim/lan/tavix-sim-lan" --kind 6 --firmware-version 1.00 \
  --name DEMO-EGRET --broken >"$DEMO_DIR/lan2.out" 2>&1 &

# The cables: kinds 2, 4 and 8 run older firmware than the folder holds (blue rows),
# kinds 1 and 3 the folder's own version (white rows).
"$BUILD/sim/tavix-sim" \
  --cable kind=2,version=1.05 \
  --cable kind=1,version=1.14 \
  --cable kind=3,version=1.21 \
  --cable kind=4,version=1.10 \
  --cable kind=7,version=1.00 \
  --cable kind=8,version=1.25 \
  --usb-cable kind=3,version=1.05 \
  --com-base 3 >"$DEMO_DIR/sim.out" &
SIM_PID=$!
waited=0
until grep -q "tavix-sim ready" "$DEMO_DIR/sim.out" 2>/dev/null; do
  if ! kill -0 "$SIM_PID" 2>/dev/null || [ "$waited" -ge 100 ]; then
    echo "demo: the simulator did not start" >&2
    cat "$DEMO_DIR/sim.out" >&2 || true
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done

# The simulator's output is a settings section already: [SerialPorts] COMn=/dev/pts/N.
case "${TAVIX_DEMO_LANGUAGE:-en}" in
  de) language=0 ;;
  *) language=2000 ;;
esac
{
  printf '[SearchPath]\nLAN=1\nUSB=1\nSERIAL=1\n\n[Settings]\nLANGUAGE=%s\n\n' "$language"
  cat "$DEMO_DIR/sim.out"
} >"$DEMO_DIR/TAVIX.INI"
export TAVIX_CONFIG="$DEMO_DIR/TAVIX.INI"
export TAVIX_FIRMWARE_DIR="$DEMO_DIR/BS"
# The USB cable lives in the simulator's test bed; tavix sees it from inside.
UMOCKDEV_DIR="$(sed -n 's/^; UMOCKDEV_DIR=//p' "$DEMO_DIR/sim.out")"
export UMOCKDEV_DIR

echo "demo: six simulated cables on COM3 to COM8 and one on USB:"
grep '^; ' "$DEMO_DIR/sim.out" | grep -v 'ready\|UMOCKDEV_DIR' | sed 's/^; /  /'
echo "demo: two simulated LAN adapters in the namespace lab tavix-$LAB:"
for out in "$DEMO_DIR/lan1.out" "$DEMO_DIR/lan2.out"; do
  waited=0
  until grep -q "tavix-sim-lan ready" "$out" 2>/dev/null || [ "$waited" -ge 50 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  head -n 1 "$out" | sed 's/^/  /'
done
cat <<'EOF'
demo: press Search. Rows appear, newest at the top; light blue rows have newer
      firmware in the folder. Select one and press Update to watch the progress bar;
      a double click on a blue row shows what the new firmware brings. The Plover
      is updated over the LAN the same way.
      The broken Egret answers no search: within seconds the row "Emergency-Loader"
      appears and the Emergency loader button lights up. Press it and answer No to
      transfer the firmware; the next Search lists the Egret again.
      Closing the window ends the demo.
EOF

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  echo "demo: no display; the window opens on a virtual one (xvfb-run). Stop with Ctrl-C." >&2
  xvfb-run -a sh scripts/netns.sh exec "tavix-$LAB-pc" scripts/in-usb-testbed.sh "$BUILD/app/tavix" "$@"
else
  sh scripts/netns.sh exec "tavix-$LAB-pc" scripts/in-usb-testbed.sh "$BUILD/app/tavix" "$@"
fi
