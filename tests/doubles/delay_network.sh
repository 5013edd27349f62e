# shellcheck shell=bash
# A client and a server, each in a network namespace of its own, joined by
# a link with a round-trip time (delay_line.py). For scripts to source:
#
#   source tests/doubles/delay_network.sh
#   delay_network_up <round trip in ms> [<server's initial window in segments>]
#   delay_network_client <command>...   # runs the command as the client
#   delay_network_server <command>...   # runs it as the server
#   delay_network_in <namespace> <command>...
#   delay_network_down                   # also run on EXIT by the caller
#
# The client is 10.77.0.1 and the server 10.77.0.2; both addresses exist
# only inside the namespaces. Without a window the server's kernel picks its
# own. delay_network_up fails with a message saying why when this machine
# cannot make namespaces.

delay_network_directory=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
delay_network_client_address=10.77.0.1
delay_network_server_address=10.77.0.2
delay_network_names=()
delay_network_line_pid=""
delay_network_line_input=""

delay_network_up() {
  local round_trip=$1 window=${2:-}
  local client="vy-client-$$-$RANDOM" server="vy-server-$$-$RANDOM"
  # ip mounts the folder of named namespaces on first use; whoever made
  # that mount takes it down again.
  if ! mountpoint -q /run/netns 2>/dev/null; then delay_network_mounted_folder=yes; fi
  ip netns add "$client" || return 1
  delay_network_names+=("$client")
  ip netns add "$server" || return 1
  delay_network_names+=("$server")
  local namespace address peer
  for namespace in "$client" "$server"; do
    if [[ $namespace == "$client" ]]; then
      address=$delay_network_client_address peer=$delay_network_server_address
    else
      address=$delay_network_server_address peer=$delay_network_client_address
    fi
    # The kernel merges small writes while earlier ones still wait to
    # leave, which here depends on how soon the delay line reads them; a
    # real network card takes them at once, so neither side merges.
    delay_network_in "$namespace" sysctl -qw net.ipv4.tcp_autocorking=0 &&
      delay_network_in "$namespace" ip link set lo up &&
      delay_network_in "$namespace" ip tuntap add dev delay mode tun &&
      delay_network_in "$namespace" ip addr add "$address" peer "$peer" dev delay &&
      delay_network_in "$namespace" ip link set delay up || return 1
  done
  if [[ -n $window ]]; then
    delay_network_in "$server" ip route replace "$delay_network_client_address" dev delay \
      src "$delay_network_server_address" initcwnd "$window" || return 1
  fi
  delay_network_client_namespace=$client
  delay_network_server_namespace=$server

  # The line reads its standard input from a pipe that this shell holds
  # open, and stops when the pipe closes.
  delay_network_line_input=$(mktemp -u)
  mkfifo "$delay_network_line_input"
  local ready
  ready=$(mktemp)
  python3 "$delay_network_directory/delay_line.py" "$round_trip" \
    "$client:delay" "$server:delay" <"$delay_network_line_input" >"$ready" &
  delay_network_line_pid=$!
  exec {delay_network_line_writer}>"$delay_network_line_input"
  for _ in $(seq 100); do
    if [[ -s $ready ]]; then break; fi
    if ! kill -0 "$delay_network_line_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [[ $(cat "$ready") != ready ]]; then
    rm -f "$ready"
    echo "the delay line did not start" >&2
    return 1
  fi
  rm -f "$ready"
}

# Enters only the network namespace. `ip netns exec` and `ip -n` would also
# make a mount namespace of their own, which fails where / is no mount
# point, as in a chroot.
delay_network_in() {
  local namespace=$1
  shift
  nsenter --net="/run/netns/$namespace" "$@"
}
delay_network_client() { delay_network_in "$delay_network_client_namespace" "$@"; }
delay_network_server() { delay_network_in "$delay_network_server_namespace" "$@"; }

delay_network_down() {
  local namespace pid
  # Whatever still runs in a namespace would keep it alive.
  for namespace in "${delay_network_names[@]}"; do
    for pid in $(ip netns pids "$namespace" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  done
  if [[ -n $delay_network_line_pid ]]; then
    if [[ -n ${delay_network_line_writer:-} ]]; then exec {delay_network_line_writer}>&-; fi
    kill "$delay_network_line_pid" 2>/dev/null || true
    wait "$delay_network_line_pid" 2>/dev/null || true
    rm -f "$delay_network_line_input"
  fi
  for namespace in "${delay_network_names[@]}"; do
    ip netns del "$namespace" 2>/dev/null || true
  done
  delay_network_names=()
  delay_network_line_pid=""
  if [[ -n ${delay_network_mounted_folder:-} && -z $(ip netns list 2>/dev/null) ]]; then
    umount /run/netns 2>/dev/null || true
  fi
  delay_network_mounted_folder=""
}
