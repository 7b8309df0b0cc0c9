#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Tavix needs to build, test and run. Run as root on
# Debian 12; packages already present are left alone. clang, its libFuzzer runtime
# (libclang-rt-14-dev) and llvm (llvm-symbolizer for readable reports) serve the
# fuzz targets (scripts/fuzz.sh). umockdev shows the simulated USB cable to libusb.
# debootstrap, desktop-file-utils, man-db, libcap2-bin, lintian and appstream serve
# the package check (scripts/check-package.sh): a fresh Debian root, the desktop
# file's check, the man pages' check, the capability's, the packages' own check and
# the software-centre metadata's; bash-completion, zsh and fish load the completion
# scripts there.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config ccache git \
  qt6-base-dev libgl-dev libusb-1.0-0-dev umockdev libumockdev-dev \
  nettle-dev libfmt-dev nlohmann-json3-dev \
  googletest libgtest-dev libgmock-dev \
  iproute2 util-linux xvfb xauth \
  clang libclang-rt-14-dev llvm \
  debootstrap desktop-file-utils man-db libcap2-bin lintian appstream \
  bash-completion zsh fish"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages:$missing (run as root)" >&2
    exit 1
  fi
  echo "install-deps: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
fi
