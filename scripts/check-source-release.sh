#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The source release as someone without a network meets it, given the Debian packages
# of scripts/install-deps.sh: the tarball of `cmake --build build/dev --target
# package_source`, unpacked into a fresh folder, builds the Debian packages
# (scripts/package.sh, the README's Install) and passes every test of the dev build,
# all in a network namespace with nothing but loopback, where nothing can be fetched.
#
#   sh scripts/check-source-release.sh        (as root: the namespace)
#
# The package check's fresh Debian root needs the Debian mirror once, so it is not
# part of this; CI runs it from the checkout (scripts/check-package.sh).
set -eu
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tavix-ccache}"
cmake --preset dev >/dev/null
cmake --build --preset dev --target package_source
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dev/CMakeCache.txt)"
tarball="$PWD/build/dev/tavix-$version.tar.gz"
work="$(mktemp -d /tmp/tavix-source-release.XXXXXX)"
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xzf "$tarball"
tree="$work/tavix-$version"
[ ! -e "$tree/.git" ] && [ ! -e "$tree/build" ] || { echo "check-source-release: the tarball holds .git or build/" >&2; exit 1; }
# The tree's own paths, so that the compiler cache serves the unpacked tree as it
# serves a checkout.
sh scripts/in-private-netns.sh env CCACHE_BASEDIR="$tree" sh -c '
  cd "$1" && sh scripts/package.sh >/dev/null && ls build/package/tavix_*.deb build/package/tavix-lab_*.deb &&
  ctest --preset dev -j "$2" --timeout 600 --no-label-summary' check-source-release "$tree" "$(($(nproc) * 2))"
echo "check-source-release: ok ($tarball)"
