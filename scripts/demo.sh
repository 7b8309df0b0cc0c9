#!/bin/sh
# Installs what is needed, builds, and starts the desktop program. The window's
# network listener broadcasts, so it runs in a network namespace of its own.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target tavix tavix-sim tavix-cli
DEMO_DIR="$(mktemp -d /tmp/tavix-demo.XXXXXX)"
trap 'rm -rf "$DEMO_DIR"' EXIT
export TAVIX_CONFIG="$DEMO_DIR/TAVIX.INI"
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  echo "demo: no display; starting on a virtual one (xvfb-run)" >&2
  exec_prefix="xvfb-run -a"
else
  exec_prefix=""
fi
$exec_prefix scripts/in-private-netns.sh build/dev/app/tavix "$@"
