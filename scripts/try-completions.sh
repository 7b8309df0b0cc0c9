#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Loads tavix-cli's completion scripts below SHARE, where a package installs them
# (bash-completion/completions/tavix-cli, zsh/vendor-completions/_tavix-cli,
# fish/vendor_completions.d/tavix-cli.fish), each in its shell, and completes the
# lines of the table below in every one of them:
#
#   sh scripts/try-completions.sh SHARE [COMn]
#
# Each shell must load its script without a word on stderr and give the one word the
# table expects. With COMn (a number of two digits, not COM1n), tavix-cli on PATH has
# COMn in its port table beside COM1, and --port must offer it. bash uses the function the script hands to `complete`;
# zsh runs in a pseudo-terminal (zpty) where a TAB completes as it does for a user;
# fish answers `complete -C`.
set -eu
share="$1"
port="${2:-}"
bash_script="$share/bash-completion/completions/tavix-cli"
zsh_dir="$share/zsh/vendor-completions"
fish_script="$share/fish/vendor_completions.d/tavix-cli.fish"
work="$(mktemp -d /tmp/tavix-completions.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "try-completions: $*" >&2
  failed=1
}

for file in "$bash_script" "$zsh_dir/_tavix-cli" "$fish_script"; do
  [ -s "$file" ] || { echo "try-completions: missing: $file" >&2; exit 1; }
done

# LINE<TAB>WORD: the line as typed, and the word its last word completes to.
tab="$(printf '\t')"
cat >"$work/lines" <<LINES
tavix-cli up${tab}update
tavix-cli --lang e${tab}en
tavix-cli --json --lang en lan fa${tab}factory-reset
tavix-cli lan set --dh${tab}--dhcp
tavix-cli update --mode 3 --ki${tab}--kind
tavix-cli update --kind 7 --pa${tab}--password-file
tavix-cli identify --port US${tab}USB
tavix-cli params get --port USB ser${tab}serial
tavix-cli params get --show${tab}--show-secrets
tavix-cli params set --port USB serial.r${tab}serial.rate=
tavix-cli modem --port USB net${tab}networks
tavix-cli bus g${tab}get
tavix-cli --firmware-dir BS ppi${tab}ppi-boot-off
LINES
if [ -n "$port" ]; then
  # COM1 is in every table: the line leaves out the last digit of a number of two.
  printf 'tavix-cli history --port %s\t%s\n' "${port%?}" "$port" >>"$work/lines"
fi

# bash: the script registers its function; each line then completes through it.
errors="$(bash --norc --noprofile -c '. "$1" && complete -p tavix-cli >/dev/null' sh "$bash_script" 2>&1)" ||
  fail "bash: complete -p tavix-cli after sourcing the script failed: $errors"
[ -z "$errors" ] || fail "bash: loading the script said: $errors"
cat >"$work/complete.bash" <<'BASH'
. "$1"
while IFS=$'\t' read -r line expected; do
  read -r -a COMP_WORDS <<<"$line"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tavix_cli
  printf '%s\t%s\n' "$line" "${COMPREPLY[*]}"
done <"$2"
BASH
bash --norc --noprofile "$work/complete.bash" "$bash_script" "$work/lines" >"$work/bash.out" 2>"$work/bash.err" ||
  fail "bash: completing failed: $(cat "$work/bash.err")"

# zsh: compinit finds the script on fpath; a widget bound to ^T writes the line as the
# TAB before it left it.
errors="$(zsh -f -c 'fpath=("$1" $fpath); autoload -U compinit && compinit -u -D && . "$1/_tavix-cli"' sh "$zsh_dir" 2>&1)" ||
  fail "zsh: loading the script failed: $errors"
[ -z "$errors" ] || fail "zsh: loading the script said: $errors"
cat >"$work/complete.zsh" <<'ZSH'
zmodload zsh/zpty || exit 1
dir=$1 lines=$2 out=$3
: >$out
zpty shell zsh -f -i
zpty -w shell "PS1='> '; fpath=($dir \$fpath); autoload -U compinit; compinit -u -D"
zpty -w shell "show() { print -r -- \"\$BUFFER\" >>$out; BUFFER=; }; zle -N show; bindkey '^T' show"
# The shell's answers come back through the terminal; a number it computes tells
# that it has read everything before.
zpty -w shell 'print ready-$((40 + 2))'
zpty -r shell seen '*ready-42*' || exit 1
while IFS=$'\t' read -r line expected; do
  zpty -w -n shell "$line"$'\t\x14'
done <$lines
zpty -w shell 'print done-$((40 + 3))'
zpty -r shell seen '*done-43*' || exit 1
zpty -w shell exit
ZSH
# The limit only keeps a shell that hangs from hanging the check.
timeout 60 zsh -f "$work/complete.zsh" "$zsh_dir" "$work/lines" "$work/zsh.buffers" 2>"$work/zsh.err" ||
  fail "zsh: completing in a pseudo-terminal failed: $(cat "$work/zsh.err")"

# fish: the script loads, then each line completes with complete -C.
errors="$(fish --no-config -c "source '$fish_script'" 2>&1)" || fail "fish: loading the script failed: $errors"
[ -z "$errors" ] || fail "fish: loading the script said: $errors"
cat >"$work/complete.fish" <<'FISH'
source $argv[1]
while read -l -d \t line expected
    printf '%s\t%s\n' $line (string join -- ' ' (complete -C "$line" | string replace -r '\t.*' ''))
end <$argv[2]
FISH
fish --no-config "$work/complete.fish" "$fish_script" "$work/lines" >"$work/fish.out" 2>"$work/fish.err" ||
  fail "fish: completing failed: $(cat "$work/fish.err")"

# Every shell's answer to every line.
n=0
while IFS="$tab" read -r line expected; do
  n=$((n + 1))
  got="$(sed -n "${n}p" "$work/bash.out" | cut -f2)"
  [ "$got" = "$expected" ] || fail "bash: '$line' gives '$got', not '$expected'"
  got="$(sed -n "${n}p" "$work/fish.out" | cut -f2)"
  [ "$got" = "$expected" ] || fail "fish: '$line' gives '$got', not '$expected'"
  # zsh completes the last word in place, with a blank after it unless it ends in "=".
  buffer="$(sed -n "${n}p" "$work/zsh.buffers" 2>/dev/null)"
  case "$expected" in *=) want="${line% *} $expected" ;; *) want="${line% *} $expected " ;; esac
  [ "$buffer" = "$want" ] || fail "zsh: '$line' gives '$buffer', not '$want'"
done <"$work/lines"
[ "$failed" -eq 0 ] || exit 1
echo "try-completions: bash, zsh and fish complete all $n lines"
