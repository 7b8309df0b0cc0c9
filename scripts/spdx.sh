#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line of every source, script and build file of the tree:
#
#   sh scripts/spdx.sh add      puts the line at the head of each file that lacks it
#   sh scripts/spdx.sh check    lists the files that lack it; exit 1 when there are any
#   sh scripts/spdx.sh skipped  lists the files that carry no line, and why
#
# Each mode takes only the files named after it when there are any
# (sh scripts/spdx.sh add cli/new_file.cpp).
#
# The line is a comment in each file's own syntax: "//" in C++, "#" in shell, CMake,
# Python, udev rules, desktop entries, the string tables and the sanitizer's list
# (after the "#!" line of a script), "<!-- -->" after the declaration of an XML
# file, '.\"' in a man page. Left out are the files that cannot hold a comment or
# whose every byte is data: see Kind below and `skipped`. The files are those git
# knows or would add (tracked, and new ones it does not ignore).
set -eu
cd "$(dirname "$0")/.."
line="SPDX-License-Identifier: GPL-3.0-or-later"

# Kind PATH: how PATH carries the line (cpp, hash, xml, roff), or skip: and why not.
Kind() {
  case "$1" in
    fuzz/corpus/*) echo "skip: a fuzz target's input, every byte of it data" ;;
    fuzz/dict/*) echo "skip: a fuzz target's dictionary, data beside its corpus" ;;
    tests/*/*_tables/*.tsv) echo "skip: test data; the tests check these tables row by row" ;;
    tests/*/*_tables/expected_*) echo "skip: test data; the tests compare what the build writes with it byte by byte" ;;
    resources/help/*) echo "skip: the user guide the program shows, a document" ;;
    *.md | */README | *README-* | *-README) echo "skip: documentation" ;;
    COPYING) echo "skip: the licence itself" ;;
    CHANGELOG) echo "skip: a Debian changelog, whose first line is its newest entry" ;;
    packaging/copyright) echo "skip: a DEP-5 file, whose first line is its format" ;;
    *.json) echo "skip: JSON has no comments" ;;
    .gitignore) echo "skip: git's own list, not part of the build" ;;
    *.cpp | *.h | *.h.in) echo cpp ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | .ci/run | packaging/debian/*) echo hash ;;
    *.rules | *.desktop | *.tsv | *.supp) echo hash ;;
    *.xml) echo xml ;;
    *.[1-8]) echo roff ;;
    *) echo "skip: no kind known for it" ;;
  esac
}

Files() {
  if [ "$#" -gt 0 ]; then
    printf '%s\n' "$@"
  elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard | sort -u
  else
    find . -path ./build -prune -o -type f -print | sed 's|^\./||' | sort
  fi
}

# Carries FILE: the line in its first three lines (after a "#!" or XML declaration).
Carries() {
  head -n 3 "$1" | grep -qF "$line"
}

# Add FILE KIND: the line in KIND's syntax, where that syntax allows it.
Add() {
  file="$1"
  first="$(head -n 1 "$file")"
  case "$2" in
    cpp) comment="// $line" after="" ;;
    hash) comment="# $line" after="#!" ;;
    xml) comment="<!-- $line -->" after="<?xml" ;;
    roff) comment=".\\\" $line" after="" ;;
  esac
  part="$file.spdx-part"
  case "$first" in
    "$after"*)
      if [ -n "$after" ]; then
        { printf '%s\n' "$first"; printf '%s\n' "$comment"; tail -n +2 "$file"; } >"$part"
      else
        { printf '%s\n' "$comment"; cat "$file"; } >"$part"
      fi ;;
    *) { printf '%s\n' "$comment"; cat "$file"; } >"$part" ;;
  esac
  # Written back in place, so the file keeps its mode.
  cat "$part" >"$file"
  rm -f "$part"
}

mode="${1:-}"
case "$mode" in
  add | check | skipped) shift ;;
  *)
    echo "usage: sh scripts/spdx.sh add|check|skipped [FILE...]" >&2
    exit 2 ;;
esac
lacking=0
added=0
Files "$@" >"${TMPDIR:-/tmp}/tavix-spdx.$$"
trap 'rm -f "${TMPDIR:-/tmp}/tavix-spdx.$$"' EXIT
while read -r file; do
  [ -f "$file" ] || continue
  kind="$(Kind "$file")"
  case "$kind" in
    skip:*)
      [ "$mode" = skipped ] && printf '%s\t%s\n' "$file" "${kind#skip: }"
      continue ;;
  esac
  Carries "$file" && continue
  case "$mode" in
    add)
      Add "$file" "$kind"
      added=$((added + 1)) ;;
    check)
      echo "$file"
      lacking=$((lacking + 1)) ;;
  esac
done <"${TMPDIR:-/tmp}/tavix-spdx.$$"
case "$mode" in
  add) echo "spdx: the line added to $added files" >&2 ;;
  check)
    if [ "$lacking" -gt 0 ]; then
      echo "spdx: $lacking files lack the line \"$line\" (sh scripts/spdx.sh add puts it there)" >&2
      exit 1
    fi ;;
esac
