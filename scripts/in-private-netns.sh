#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a network namespace of its own with nothing but loopback, so
# no datagram or connection it makes can leave this machine.
set -e
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
exec unshare -n sh -c 'ip link set lo up && exec "$@"' in-private-netns "$@"
