#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside the umockdev test bed named by UMOCKDEV_DIR (or, when that
# is not set, a bed of its own with no device in it): libusb in the command then sees
# the devices of the bed instead of the machine's. With a sanitizer build the preload
# library comes before the sanitizer's runtime, which the sanitizer must be told.
set -e
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
if [ -z "$UMOCKDEV_DIR" ]; then
  UMOCKDEV_DIR=$(mktemp -d /tmp/tavix-usb-bed.XXXXXX)
  trap 'rm -rf "$UMOCKDEV_DIR"' EXIT
  mkdir -p "$UMOCKDEV_DIR/sys" "$UMOCKDEV_DIR/dev"
fi
export UMOCKDEV_DIR
# The bed stands for a machine of its own: its lock files (the USB cable's among them)
# live in it, so two beds never see each other's cable as held.
if [ -z "$TAVIX_LOCK_DIR" ]; then
  TAVIX_LOCK_DIR="$UMOCKDEV_DIR/lock"
  mkdir -p "$TAVIX_LOCK_DIR"
  export TAVIX_LOCK_DIR
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
LD_PRELOAD="libumockdev-preload.so.0${LD_PRELOAD:+:$LD_PRELOAD}" "$@"
