#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Private network namespaces for tests, benchmarks and the demo: a PC and one or
# more LAN devices on a network segment of their own, so that broadcasts and
# connections never leave this machine. The one place that knows the layout.
#
#   netns.sh up NAME [DEVICES]    make the namespaces of NAME (DEVICES devices, default 1,
#                                 0 to 250); an existing NAME is removed first
#   netns.sh down NAME            remove them again, ending what still runs inside
#   netns.sh exec NS CMD [ARG...] run a command in namespace NS (NAME-pc, NAME-dev1, ...)
#   netns.sh addr NS              print the IPv4 address of NS; NAME-silent prints an
#                                 address of the segment that nobody holds (no answer)
#   netns.sh cidr NS              the same with the prefix length, e.g. 198.18.0.1/24
#   netns.sh list                 print the namespaces this script made
#
# Every name gets the prefix "tavix-" unless it has it already, so nothing clashes
# with namespaces of other programs. Layout of "up NAME 2":
#
#   tavix-NAME-pc    lan0 198.18.0.1/24, MAC 02:00:00:00:00:01, default route via lan0
#   tavix-NAME-dev1  lan0 198.18.0.2/24, MAC 02:00:00:01:00:01, default route via lan0
#   tavix-NAME-dev2  lan0 198.18.0.3/24, MAC 02:00:00:01:00:02, default route via lan0
#   tavix-NAME-hub   bridge br0 joining the other ends of the veth pairs (no address)
#
# The PC sees exactly one Ethernet interface however many devices there are. The
# default routes matter: without one a send to 255.255.255.255 fails with
# ENETUNREACH. No interface gets an IPv6 address, so the segment carries only what
# the test sends.
# Needs root (ip netns).
# local is not POSIX, but every sh this runs under (dash, bash, busybox) has it.
# shellcheck disable=SC3043
set -eu

PREFIX="tavix-"
SEGMENT="198.18.0"   # from 198.18.0.0/15, the block set aside for such test networks
PREFIX_LENGTH=24
PC_HOST=1
SILENT_HOST=254      # never given to a namespace: connects to it time out
MAX_DEVICES=250

die() {
  echo "netns.sh: $*" >&2
  exit 1
}

usage() {
  sed -n '6,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# NAME with the prefix; refuses names that could escape into paths or options.
full_name() {
  local name="$1"
  case $name in
    "$PREFIX"*) ;;
    *) name="$PREFIX$name" ;;
  esac
  printf '%s' "$name" | grep -Eq '^[A-Za-z0-9][A-Za-z0-9_.-]{0,60}$' || die "bad name: $1"
  printf '%s\n' "$name"
}

namespaces_of() {
  local lab="$1"
  ip netns list 2>/dev/null | awk '{print $1}' | grep -E "^${lab}-(pc|hub|dev[0-9]+)\$" || true
}

# Processes (other than this script) whose network namespace is one of the given ones.
processes_in() {
  local inodes
  inodes=$(cd /run/netns && stat -L -c %i "$@" 2>/dev/null) || true
  [ -n "$inodes" ] || return 0
  stat -L -c '%i %n' /proc/[0-9]*/ns/net 2>/dev/null |
    awk -v inodes="$inodes" -v self="$$" '
      BEGIN { n = split(inodes, list); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
      ($1 in wanted) { split($2, path, "/"); if (path[3] != self) print path[3] }'
}

# Ends what a test left running inside (a simulator, say): the namespace would
# otherwise live on with its interfaces after its name is gone.
end_processes_in() {
  local pids tries=0
  pids=$(processes_in "$@")
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  while [ $tries -lt 20 ]; do
    pids=$(processes_in "$@")
    [ -n "$pids" ] || return 0
    sleep 0.1
    tries=$((tries + 1))
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null || true
}

lab_down() {
  local lab="$1" namespaces ns
  namespaces=$(namespaces_of "$lab")
  [ -n "$namespaces" ] || return 0
  # shellcheck disable=SC2086
  end_processes_in $namespaces
  for ns in $namespaces; do
    echo "netns delete $ns"
  done | ip -force -batch - 2>/dev/null || true
}

host_of() {
  local ns="$1" k
  case $ns in
    *-pc) echo $PC_HOST ;;
    *-silent) echo $SILENT_HOST ;;
    *-dev*)
      k=${ns##*-dev}
      case $k in
        '' | *[!0-9]*) die "no such namespace: $ns" ;;
      esac
      { [ "$k" -ge 1 ] && [ "$k" -le $MAX_DEVICES ]; } || die "no such namespace: $ns"
      echo $((PC_HOST + k))
      ;;
    *) die "no such namespace: $ns" ;;
  esac
}

# One line "LEAF HOST MAC" for the PC and for each device.
leaves() {
  local devices="$1" k=1
  echo "pc $PC_HOST 02:00:00:00:00:01"
  while [ $k -le "$devices" ]; do
    echo "dev$k $((PC_HOST + k)) $(printf '02:00:00:01:%02x:%02x' $((k / 256)) $((k % 256)))"
    k=$((k + 1))
  done
}

# Every port of the bridge is up once both ends of its veth pair are.
wait_until_up() {
  local lab="$1" expected="$2" tries=0 up
  while [ $tries -lt 50 ]; do
    up=$(ip -n "$lab-hub" -o link show master br0 | grep -c 'state UP' || true)
    [ "$up" -eq "$expected" ] && return 0
    sleep 0.1
    tries=$((tries + 1))
  done
  die "the links of $lab did not come up"
}

lab_up() {
  lab=$1
  local devices="$2" all leaf host mac
  lab_down "$lab"
  # A half-built lab is removed again; nothing is left behind on failure.
  trap 'lab_down "$lab"' EXIT
  trap 'exit 1' INT TERM HUP
  all=$(leaves "$devices")

  # Starting ip costs a noticeable time here, so each step is one batch.
  {
    echo "netns add $lab-hub"
    echo "$all" | while read -r leaf host mac; do echo "netns add $lab-$leaf"; done
  } | ip -batch -

  # The hub: a bridge, and per leaf a veth pair whose far end goes to the leaf as
  # lan0. No IPv6 addresses anywhere, so the segment carries only what is sent.
  {
    echo "link set lo up"
    echo "link add name br0 type bridge forward_delay 0 stp_state 0"
    echo "link set br0 addrgenmode none"
    echo "link set br0 up"
    echo "$all" | while read -r leaf host mac; do
      echo "link add name $leaf type veth peer name lan0 address $mac netns $lab-$leaf"
      echo "link set $leaf addrgenmode none"
      echo "link set $leaf master br0"
      echo "link set $leaf up"
    done
  } | ip -n "$lab-hub" -batch -

  echo "$all" | while read -r leaf host mac; do
    printf '%s\n' \
      "link set lo up" \
      "link set lan0 addrgenmode none" \
      "addr add $SEGMENT.$host/$PREFIX_LENGTH dev lan0" \
      "link set lan0 up" \
      "route add default dev lan0" | ip -n "$lab-$leaf" -batch -
  done

  wait_until_up "$lab" $((devices + 1))
  trap - EXIT INT TERM HUP
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
  up)
    [ $# -ge 1 ] && [ $# -le 2 ] || usage
    devices=${2:-1}
    case $devices in
      '' | *[!0-9]*) die "bad device count: $devices" ;;
    esac
    [ "$devices" -le $MAX_DEVICES ] || die "at most $MAX_DEVICES devices"
    [ "$(id -u)" -eq 0 ] || die "needs root (ip netns)"
    lab=$(full_name "$1")
    lab_up "$lab" "$devices"
    ;;
  down)
    [ $# -eq 1 ] || usage
    lab=$(full_name "$1")
    lab_down "$lab"
    ;;
  exec)
    [ $# -ge 2 ] || usage
    ns=$(full_name "$1")
    shift
    exec ip netns exec "$ns" "$@"
    ;;
  addr | cidr)
    [ $# -eq 1 ] || usage
    ns=$(full_name "$1")
    host=$(host_of "$ns")
    if [ "$command" = cidr ]; then
      echo "$SEGMENT.$host/$PREFIX_LENGTH"
    else
      echo "$SEGMENT.$host"
    fi
    ;;
  list)
    ip netns list 2>/dev/null | awk '{print $1}' | grep -E "^$PREFIX" || true
    ;;
  *)
    usage
    ;;
esac
