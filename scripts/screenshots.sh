#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Saves screenshots of the main window for review: German and English, idle,
# during a search and during an update against simulated cables. Runs under a
# virtual display inside a network namespace of its own. Screenshots are for
# looking at, not for committing.
#
#   sh scripts/screenshots.sh [OUT_DIR]     (default: /tmp/tavix-screenshots)
set -e
cd "$(dirname "$0")/.."
OUT="${1:-/tmp/tavix-screenshots}"
sh scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
cmake --preset dev
cmake --build --preset dev -j "$(nproc)" --target tavix_app_screenshots
mkdir -p "$OUT"
scripts/in-private-netns.sh xvfb-run -a build/dev/tests/app/tavix_app_screenshots "$OUT"
echo "screenshots in $OUT:"
ls "$OUT"
