#!/bin/sh
# Installs what is needed, builds everything and runs every test.
# Ends with CTest's summary; the exit code is CTest's.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev -j "$(nproc)" --timeout 600
