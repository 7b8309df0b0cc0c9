#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages tavix and tavix-lab from the normal build (preset dev,
# stripped by CPack) into build/package/:
#
#   sh scripts/package.sh
#
# The package check (scripts/check-package.sh) installs them into a fresh Debian root.
set -e
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
rm -rf build/package
mkdir -p build/package
cpack --config build/dev/CPackConfig.cmake -B build/package
# CPack leaves its staging folders beside the packages.
rm -rf build/package/_CPack_Packages
ls build/package/*.deb
