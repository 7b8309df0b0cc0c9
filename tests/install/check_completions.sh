#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_completions.sh BUILD_DIR SOURCE_DIR: installs the component tavix of BUILD_DIR
# into a temporary prefix and has bash, zsh and fish complete tavix-cli's lines with
# the installed scripts (scripts/try-completions.sh), --port from the built program's
# port table.
set -eu
build="$1"
source="$2"
prefix="$(mktemp -d /tmp/tavix-completion-test.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component tavix >/dev/null
printf '[SerialPorts]\nCOM27=/dev/null\n' >"$prefix/ports.ini"
PATH="$prefix/bin:$PATH" TAVIX_CONFIG="$prefix/ports.ini" XDG_STATE_HOME="$prefix/state" \
  sh "$source/scripts/try-completions.sh" "$prefix/share" COM27
