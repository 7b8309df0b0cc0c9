#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install_tree.sh BUILD_DIR SOURCE_DIR: installs both components of BUILD_DIR
# into a temporary prefix and checks what is there.
set -eu
build="$1"
source="$2"
prefix="$(mktemp -d /tmp/tavix-install-test.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" --component tavix >/dev/null
# The tavix package alone: nothing of the lab in it.
[ ! -e "$prefix/bin/tavix-sim" ] || fail "the component tavix installs tavix-sim"
cmake --install "$build" --prefix "$prefix" --component lab >/dev/null

while read -r mode path; do
  [ -f "$prefix/$path" ] || fail "missing: $path"
  actual="$(stat -c %a "$prefix/$path")"
  [ "$actual" = "$mode" ] || fail "$path has mode $actual, not $mode"
done <<FILES
755 bin/tavix
755 bin/tavix-cli
755 bin/tavix-sim
755 bin/tavix-sim-lan
755 bin/tavix-fwgen
644 share/tavix/help/TAVIXD.html
644 share/tavix/help/TAVIXE.html
644 share/tavix/pictures/program.png
644 share/tavix/pictures/kind0.bmp
644 share/tavix/pictures/kind8.bmp
644 share/tavix/pictures/flag_de.png
644 share/tavix/pictures/flag_en.png
644 share/tavix/BS/README
644 share/applications/org.tavix.tavix.desktop
644 share/metainfo/org.tavix.tavix.metainfo.xml
644 share/icons/hicolor/48x48/apps/tavix.png
644 lib/udev/rules.d/60-tavix-usb-cable.rules
644 share/man/man1/tavix.1.gz
644 share/man/man1/tavix-cli.1.gz
644 share/man/man1/tavix-sim.1.gz
644 share/man/man1/tavix-sim-lan.1.gz
644 share/man/man1/tavix-fwgen.1.gz
644 share/doc/tavix/copyright
644 share/doc/tavix/changelog.gz
644 share/doc/tavix-lab/copyright
644 share/doc/tavix-lab/changelog.gz
644 share/bash-completion/completions/tavix-cli
644 share/zsh/vendor-completions/_tavix-cli
644 share/fish/vendor_completions.d/tavix-cli.fish
FILES

# The firmware folder holds only its README: the maker's files are the user's to add.
[ "$(ls "$prefix/share/tavix/BS")" = README ] || fail "share/tavix/BS holds more than its README"

# The installed program finds its firmware folder and its help beside the prefix.
"$prefix/bin/tavix-cli" --lang en --config /dev/null history --help >/dev/null || fail "tavix-cli does not run"

# Every program names itself and the project's version, the one the build was made with.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
for program in tavix tavix-cli tavix-sim tavix-sim-lan tavix-fwgen; do
  answer="$("$prefix/bin/$program" --version)" || fail "$program --version failed"
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer', not '$program $version'"
done
[ "$("$prefix/bin/tavix-cli" -V)" = "tavix-cli $version" ] || fail "tavix-cli -V does not give the version"

# Man pages: one for every program, compressed as Debian keeps them (gzip -9n: no
# name or time inside), and man formats each one without a warning.
for program in "$prefix"/bin/*; do
  [ -f "$prefix/share/man/man1/$(basename "$program").1.gz" ] || fail "no man page for $(basename "$program")"
done
for page in "$prefix"/share/man/man1/*.1.gz "$prefix"/share/doc/*/changelog.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  [ "$(od -An -j4 -N4 -tx1 "$page" | tr -d ' ')" = 00000000 ] || fail "$page carries a time stamp"
  [ "$(od -An -j3 -N1 -tx1 "$page" | tr -d ' ')" = 00 ] || fail "$page carries a file name"
done
for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings="$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
  MANWIDTH=80 man -E UTF-8 -l "$page" | grep -q "SYNOPSIS" || fail "$(basename "$page") has no synopsis"
done

desktop="$prefix/share/applications/org.tavix.tavix.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -q '^Name\[de\]=\|^GenericName\[de\]=' "$desktop" ||
  fail "the desktop entry has no German name"

# The AppStream metadata: valid for software centres, named like the desktop entry,
# with the project's version and the USB cable's modalias.
metainfo="$prefix/share/metainfo/org.tavix.tavix.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null || {
  appstreamcli validate --pedantic --no-net "$metainfo" >&2
  fail "the AppStream metadata does not validate"
}
grep -q '<launchable type="desktop-id">org.tavix.tavix.desktop</launchable>' "$metainfo" ||
  fail "the AppStream metadata does not launch the desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
grep -q '<modalias>usb:v0403pECA8d\*</modalias>' "$metainfo" || fail "the AppStream metadata lacks the cable's modalias"

# The udev rule: every line a comment or comma-separated KEY{attr}OP"value" pairs with
# keys udev knows, and the rule names the cable, the group and the seat's user.
rule="$prefix/lib/udev/rules.d/60-tavix-usb-cable.rules"
awk '
  /^[ \t]*(#|$)/ { next }
  {
    n = split($0, items, /, */)
    for (i = 1; i <= n; i++) {
      if (items[i] !~ /^(SUBSYSTEM|SUBSYSTEMS|ACTION|KERNEL|DRIVER|ENV\{[A-Za-z_]+\}|ATTR\{[A-Za-z_]+\}|ATTRS\{[A-Za-z_]+\}|GROUP|MODE|OWNER|TAG)(==|!=|\+=|=)"[^"]*"$/) {
        printf "line %d: not a udev key: %s\n", NR, items[i]; bad = 1
      }
    }
  }
  END { exit bad }' "$rule" || fail "the udev rule does not parse"
for item in 'ATTR{idVendor}=="0403"' 'ATTR{idProduct}=="eca8"' 'GROUP="plugdev"' 'TAG+="uaccess"'; do
  grep -qF "$item" "$rule" || fail "the udev rule lacks $item"
done
echo "install tree: ok"
