#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_spdx.sh SOURCE_DIR: scripts/spdx.sh in a git tree of its own that holds one
# file of each kind: check lists the files without the line, add puts the line where
# each syntax allows it and leaves data alone, a second add changes nothing.
set -eu
source="$1"
tree="$(mktemp -d /tmp/tavix-spdx-test.XXXXXX)"
work="$(mktemp -d /tmp/tavix-spdx-work.XXXXXX)"
trap 'rm -rf "$tree" "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$tree/scripts" "$tree/fuzz/corpus/x" "$tree/sub" "$tree/man"
cp "$source/scripts/spdx.sh" "$tree/scripts/"
cd "$tree"
printf 'int main() { return 0; }\n' >a.cpp
printf '#!/bin/sh\necho hi\n' >run.sh
chmod 755 run.sh
printf 'add_executable(a a.cpp)\n' >sub/CMakeLists.txt
printf '<?xml version="1.0" encoding="UTF-8"?>\n<component/>\n' >m.metainfo.xml
printf '[Desktop Entry]\nName=A\n' >a.desktop
printf 'SUBSYSTEM=="usb", GROUP="plugdev"\n' >a.rules
printf '.TH A 1\n' >man/a.1
printf '{"version": 6}\n' >CMakePresets.json
printf '\001\002' >fuzz/corpus/x/seed
printf '# A\n' >README.md
git init -q . && git add -A >/dev/null

# Each file that can carry the line, and nothing else.
status=0
sh scripts/spdx.sh check >"$work/listed" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "check exits $status on a tree without the lines, not 1"
printf '%s\n' a.cpp a.desktop a.rules m.metainfo.xml man/a.1 run.sh sub/CMakeLists.txt >"$work/expected"
cmp -s "$work/expected" "$work/listed" || { diff "$work/expected" "$work/listed" >&2; fail "check lists other files"; }

sh scripts/spdx.sh add 2>/dev/null
while IFS='|' read -r file head; do
  got="$(head -n 2 "$file" | tr '\n' '|')"
  [ "$got" = "$head" ] || fail "$file begins '$got', not '$head'"
done <<'HEADS'
a.cpp|// SPDX-License-Identifier: GPL-3.0-or-later|int main() { return 0; }|
run.sh|#!/bin/sh|# SPDX-License-Identifier: GPL-3.0-or-later|
sub/CMakeLists.txt|# SPDX-License-Identifier: GPL-3.0-or-later|add_executable(a a.cpp)|
m.metainfo.xml|<?xml version="1.0" encoding="UTF-8"?>|<!-- SPDX-License-Identifier: GPL-3.0-or-later -->|
a.desktop|# SPDX-License-Identifier: GPL-3.0-or-later|[Desktop Entry]|
a.rules|# SPDX-License-Identifier: GPL-3.0-or-later|SUBSYSTEM=="usb", GROUP="plugdev"|
man/a.1|.\" SPDX-License-Identifier: GPL-3.0-or-later|.TH A 1|
HEADS
[ "$(stat -c %a run.sh)" = 755 ] || fail "add changed the mode of run.sh"
[ "$(cat CMakePresets.json)" = '{"version": 6}' ] || fail "add changed the JSON file"
[ "$(od -An -tx1 fuzz/corpus/x/seed | tr -d ' ')" = 0102 ] || fail "add changed the corpus"
[ "$(cat README.md)" = '# A' ] || fail "add changed the documentation"
sh scripts/spdx.sh check || fail "check fails after add"
sh scripts/spdx.sh skipped | grep -q '^CMakePresets.json	JSON has no comments$' || fail "skipped does not say why JSON is left out"

# A second add finds nothing to do.
find . -path ./.git -prune -o -type f -exec md5sum {} + | sort >"$work/before"
sh scripts/spdx.sh add 2>/dev/null
find . -path ./.git -prune -o -type f -exec md5sum {} + | sort >"$work/after"
cmp -s "$work/before" "$work/after" || fail "a second add changed files"
echo "spdx: ok"
