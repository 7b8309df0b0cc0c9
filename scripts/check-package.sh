#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages (scripts/package.sh), has lintian check them (any error or
# warning fails), and tries them on a fresh Debian 12: a minimal root made by
# debootstrap (kept as a tarball in ~/.cache/tavix-package-root after the first run,
# and unpacked afresh every time), where apt-get installs tavix and tavix-lab with
# their dependencies. Then it checks the installed files and their modes, the
# capability on the two programs, the AppStream metadata (appstreamcli validate
# --pedantic), tavix-cli's completions in bash, zsh and fish
# (scripts/try-completions.sh), that a normal user in the groups dialout and plugdev
# runs every program's --version and tavix-cli, finds simulated cables with it, and
# that purging the packages (and the dependencies they pulled) leaves the root as it
# was.
#
#   sh scripts/check-package.sh        (as root: chroot, mounts)
#
# Nothing here touches the network of the machine beyond apt's downloads: the search
# is a search of serial ports, inside the root.
set -eu
cd "$(dirname "$0")/.."
repo="$PWD"
[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root (chroot)" >&2; exit 2; }

sh scripts/package.sh
begun=$(date +%s)

# lintian as a packager runs it: every error and warning fails; an info does not.
if ! lintian --fail-on error,warning build/package/*.deb >build/package/lintian.log 2>&1; then
  cat build/package/lintian.log >&2
  echo "check-package: lintian found errors or warnings" >&2
  exit 1
fi
echo "check-package: lintian finds no error and no warning in either package"

cache="$HOME/.cache/tavix-package-root"
base="$cache/bookworm-minbase.tar.gz"
mirror="http://deb.debian.org/debian"
mkdir -p "$cache/archives"
if [ ! -s "$base" ]; then
  fresh="$(mktemp -d /tmp/tavix-debootstrap.XXXXXX)"
  echo "check-package: making a fresh Debian 12 root (once; kept in $cache)"
  debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; rm -rf "$fresh"; exit 1; }
  tar -C "$fresh" -czf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$fresh"
fi

root="$(mktemp -d /tmp/tavix-package-root.XXXXXX)"
mounted=""
cleanup() {
  for m in $mounted; do umount -l "$root$m" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT INT TERM
tar -C "$root" -xzf "$base"
# mktemp made both the root and the folder the tarball was made of for root alone.
chmod 755 "$root"
for m in /proc /dev /dev/pts; do
  if [ "$m" = /proc ]; then mount -t proc proc "$root/proc"; else mount --bind "$m" "$root$m"; fi
  mounted="$m $mounted"
done
# apt keeps what it downloads between runs.
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mounted="/var/cache/apt/archives $mounted"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
fail() {
  echo "check-package: $*" >&2
  exit 1
}

cp build/package/*.deb "$root/tmp/"
main_deb="$(cd "$root/tmp" && ls tavix_*.deb)"
lab_deb="$(cd "$root/tmp" && ls tavix-lab_*.deb)"
in_root dpkg-query -W -f '${Package}\n' | sort >"$root/tmp/before"
in_root apt-get update -q >/dev/null
in_root apt-get install -y -q "/tmp/$main_deb" "/tmp/$lab_deb" >"$root/tmp/install.log" 2>&1 ||
  { tail -n 30 "$root/tmp/install.log" >&2; fail "apt-get install failed"; }
echo "check-package: installed $main_deb and $lab_deb with their dependencies"

# The files and their modes.
while read -r mode path; do
  [ -e "$root$path" ] || fail "missing: $path"
  actual="$(stat -c %a "$root$path")"
  [ "$actual" = "$mode" ] || fail "$path has mode $actual, not $mode"
done <<FILES
755 /usr/bin/tavix
755 /usr/bin/tavix-cli
755 /usr/bin/tavix-sim
755 /usr/bin/tavix-sim-lan
755 /usr/bin/tavix-fwgen
644 /usr/share/tavix/help/TAVIXD.html
644 /usr/share/tavix/help/TAVIXE.html
644 /usr/share/tavix/pictures/program.png
644 /usr/share/tavix/pictures/kind2.bmp
644 /usr/share/tavix/BS/README
644 /usr/share/applications/org.tavix.tavix.desktop
644 /usr/share/metainfo/org.tavix.tavix.metainfo.xml
644 /usr/share/icons/hicolor/48x48/apps/tavix.png
644 /usr/lib/udev/rules.d/60-tavix-usb-cable.rules
644 /usr/share/man/man1/tavix.1.gz
644 /usr/share/man/man1/tavix-cli.1.gz
644 /usr/share/man/man1/tavix-sim.1.gz
644 /usr/share/man/man1/tavix-sim-lan.1.gz
644 /usr/share/man/man1/tavix-fwgen.1.gz
644 /usr/share/doc/tavix/copyright
644 /usr/share/doc/tavix/changelog.gz
644 /usr/share/doc/tavix-lab/copyright
644 /usr/share/doc/tavix-lab/changelog.gz
644 /usr/share/bash-completion/completions/tavix-cli
644 /usr/share/zsh/vendor-completions/_tavix-cli
644 /usr/share/fish/vendor_completions.d/tavix-cli.fish
FILES
echo "check-package: every file is there with its mode"

for program in /usr/bin/tavix /usr/bin/tavix-cli; do
  in_root getcap "$program" | grep -q "cap_net_bind_service=ep" ||
    fail "$program has no capability cap_net_bind_service"
done
echo "check-package: tavix and tavix-cli have cap_net_bind_service"

# What a software centre reads, and the completions where each shell finds them
# (the shells of this machine, on the root's files).
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/org.tavix.tavix.metainfo.xml" ||
  fail "the AppStream metadata does not validate"
echo "check-package: the AppStream metadata validates (--pedantic)"
sh scripts/try-completions.sh "$root/usr/share" || fail "the completions do not complete"

# A normal user: tavix-cli's help, then a search that finds two simulated cables.
in_root useradd --create-home --groups dialout,plugdev tester
cat >"$root/tmp/as-user.sh" <<'USER'
set -e
cd "$HOME"
# Every program names the version the packages carry.
for program in tavix tavix-cli tavix-sim tavix-sim-lan tavix-fwgen; do
  answer="$($program --version)"
  [ "$answer" = "$program $VERSION" ] || { echo "$program --version says '$answer', not '$program $VERSION'" >&2; exit 1; }
done
tavix-cli --lang en --help >/dev/null
tavix --help >/dev/null
tavix-fwgen --out BS --kind 2=1.12 >/dev/null
tavix-sim --cable kind=2,version=1.05 --cable kind=7,version=1.10 >sim.ini &
sim=$!
tries=0
until grep -q 'COM2' sim.ini 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || { echo "the simulator wrote no settings" >&2; kill "$sim"; exit 1; }
  sleep 0.1
done
status=0
tavix-cli --lang en --config sim.ini --firmware-dir BS --json search --serial >found.json || status=$?
kill "$sim"
wait "$sim" || true
[ "$status" -eq 0 ] || { echo "the search failed with exit code $status" >&2; exit 1; }
grep -q '"kind": 2' found.json && grep -q '"kind": 7' found.json ||
  { echo "the search did not list both cables:" >&2; cat found.json >&2; exit 1; }
USER
version="$(in_root dpkg-query -W -f '${Version}' tavix)"
in_root runuser -u tester -- env VERSION="$version" sh /tmp/as-user.sh || fail "the normal user could not use the programs"
echo "check-package: a normal user ran every program's --version ($version) and tavix-cli found both simulated cables"

# Removal: the packages' files are gone, and with the dependencies they pulled the
# root holds the same packages as before.
in_root dpkg-query -L tavix tavix-lab | sort -u >"$root/tmp/files"
in_root apt-get purge -y -q tavix tavix-lab >/dev/null 2>&1 || fail "apt-get purge failed"
in_root apt-get autoremove --purge -y -q >/dev/null 2>&1 || fail "apt-get autoremove failed"
while read -r path; do
  [ -f "$root$path" ] && fail "left after the purge: $path"
done <"$root/tmp/files"
[ ! -e "$root/usr/share/tavix" ] || fail "left after the purge: /usr/share/tavix"
in_root dpkg-query -W -f '${Package}\n' | sort >"$root/tmp/after"
if ! cmp -s "$root/tmp/before" "$root/tmp/after"; then
  diff "$root/tmp/before" "$root/tmp/after" >&2 || true
  fail "the purge left the root with other packages than before"
fi
echo "check-package: purged; nothing of the packages is left"
echo "check-package: ok ($repo/build/package; checked in $(($(date +%s) - begun)) s after the build)"
