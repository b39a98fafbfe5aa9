#!/bin/sh
# One zemora_netgame server ghosting 1,024 moving sprites (a tenth move each 32 ms tick) to N client
# processes, each through its own port of zemora_udp_proxy, with no loss and with 5 % loss and
# reordering. Per step: clients held (connected to the end, updates in every second of the run),
# bytes per client per second each way (the proxy's counts), sprite updates per second delivered
# to all clients, and the server's processor seconds per client. The server and the proxy are
# pinned to CPUs of their own, the clients share the rest. Loopback only; each step is bounded.
# A client counts as held when updates reached it in every second of the movement.
# Usage: bench/runGhostingLoad.sh <build folder> ["client counts"] [seconds] [server cpu] [proxy cpu] ["client cpus"]
set -eu
build=$(cd "${1:?build folder}" && pwd)
counts=${2:-"1 8 32 64"}
seconds=${3:-30}
serverCpu=${4:-2}
proxyCpu=${5:-3}
clientCpus=${6:-4-7}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
game="$build/tests/zemora_netgame"

freePort() {
   /usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
waitForLine() {
   tries=0
   until grep -q "$2" "$1" 2>/dev/null; do
      tries=$((tries + 1))
      [ $tries -lt 1200 ] || { echo "no \"$2\" in $1" >&2; return 1; }
      sleep 0.05
   done
}

printf '%-6s %-5s %-6s %-14s %-14s %-14s %-12s\n' N loss held "B/client/s up" "B/client/s dn" "updates/s" "cpu s/client"
for loss in 0 0.05; do
   for n in $counts; do
      rm -rf "$work/run"; mkdir -p "$work/run/server"
      cp "$here/ghostingLoad/server/main.cs" "$work/run/server/"
      serverPort=$(freePort)
      taskset -c "$proxyCpu" "$build/tests/zemora_udp_proxy" --server "$serverPort" --clients "$n" --drop "$loss" \
         --reorder "$(echo "$loss" | awk '{ print ($1 > 0) ? 0.05 : 0 }')" --hold 20 --seed 3 --seconds $((seconds + 60)) \
         > "$work/run/proxy.log" 2>&1 &
      proxyPid=$!
      waitForLine "$work/run/proxy.log" "^ports "
      ports=$(sed -n 's/^ports //p' "$work/run/proxy.log")
      ALSOFT_DRIVERS=null ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME="$work/run/server" taskset -c "$serverCpu" "$game" -project "$work/run/server" "$serverPort" "$seconds" \
         > "$work/run/server.log" 2>&1 &
      serverPid=$!
      waitForLine "$work/run/server.log" "SERVER: listening"
      i=0
      for port in $ports; do
         i=$((i + 1))
         mkdir -p "$work/run/client$i"
         cp "$here/ghostingLoad/client/main.cs" "$work/run/client$i/"
         ALSOFT_DRIVERS=null ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME="$work/run/client$i" taskset -c "$clientCpus" "$game" -project "$work/run/client$i" "$(freePort)" "$port" "$seconds" \
            > "$work/run/client$i.log" 2>&1 &
      done
      # The server moves its sprites for the given seconds (3 s after it starts) and quits; its
      # processor time is read until then.
      ticks=0
      while kill -0 "$serverPid" 2>/dev/null; do
         now=$(awk '{ print $14 + $15 }' "/proc/$serverPid/stat" 2>/dev/null || echo "$ticks")
         ticks=$now
         sleep 0.2
      done
      wait "$serverPid" 2>/dev/null || true
      cpu=$(awk -v t="$ticks" -v n="$n" 'BEGIN { printf "%.3f", t / 100 / n }')
      for c in $(seq 1 "$n"); do waitForLine "$work/run/client$c.log" "CLIENT: updates" || true; done
      kill -TERM "$proxyPid"; wait "$proxyPid" || true
      held=$(cat "$work"/run/client*.log | awk -v s="$seconds" '/CLIENT: updates/ { if ($6 >= s - 1) h++ } END { print h + 0 }')
      updates=$(cat "$work"/run/client*.log | awk '/CLIENT: updates/ { u += $3 } END { print u + 0 }')
      awk -v n="$n" -v s="$seconds" -v loss="$loss" -v held="$held" -v u="$updates" -v cpu="$cpu" '
         /^to server:/ { sub(",", "", $5); up = $5 }
         /^to client:/ { sub(",", "", $5); down = $5 }
         END { printf "%-6d %-5s %-6s %-14.0f %-14.0f %-14.0f %-12s\n", n, loss, held "/" n, up / n / s, down / n / s, u / s, cpu }' \
         "$work/run/proxy.log"
   done
done
