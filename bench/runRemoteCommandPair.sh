#!/bin/sh
# Ordered remote commands from a client zemora process to a server zemora process on 127.0.0.1,
# beside the same messages on one reliable ENet channel between two processes of bench_enetPair
# (built when libenet-dev is found). Each run alternates engine and peer on every link: direct, and
# through zemora_udp_proxy with no loss and with 5 % loss (the same seed for both in one run); the
# engine also sends commands of five arguments (two tagged, two integers, one text) directly.
# Per trial: milliseconds from the client's joining to the last message processed (timed by the
# server), processor seconds of each process, and bytes on the wire per message both ways (counted
# by the proxy, so none on the direct link). The server, the client and the proxy are each pinned
# to a CPU of their own. The medians of all runs and the engine/peer ratios close the output.
# Usage: bench/runRemoteCommandPair.sh <build folder> [runs] [messages] [server cpu] [client cpu] [proxy cpu]
set -eu
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-5}
count=${3:-10000}
serverCpu=${4:-2}
clientCpu=${5:-3}
proxyCpu=${6:-4}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/server" "$work/client" "$work/home"
cp "$here/remoteCommands/server/main.cs" "$work/server/"
cp "$here/remoteCommands/client/main.cs" "$work/client/"
results="$work/results"
: > "$results"
enet="$build/bench/bench_enetPair"
[ -x "$enet" ] || echo "bench_enetPair was not built (no libenet-dev): the engine runs alone"

freePort() {
   /usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# waitForLine FILE TEXT: until the file holds the text (60 s at most).
waitForLine() {
   tries=0
   until grep -q "$2" "$1" 2>/dev/null; do
      tries=$((tries + 1))
      [ $tries -lt 1200 ] || { echo "no \"$2\" in $1" >&2; cat "$1" >&2; return 1; }
      sleep 0.05
   done
}

# trial PROGRAM(zemora|enet) KIND(text|five) LINK(direct|0|0.05) SEED
trial() {
   program=$1 kind=$2 link=$3 seed=$4
   serverPort=$(freePort)
   rm -f "$work"/*.log "$work"/*.time
   if [ "$program" = zemora ]; then
      ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/home" taskset -c "$serverCpu" \
         /usr/bin/time -f "%U %S" -o "$work/server.time" \
         "$build/zemora" -project "$work/server" "$serverPort" "$count" > "$work/server.log" 2>&1 &
   else
      taskset -c "$serverCpu" /usr/bin/time -f "%U %S" -o "$work/server.time" \
         "$enet" server "$serverPort" "$count" > "$work/server.log" 2>&1 &
   fi
   serverPid=$!
   waitForLine "$work/server.log" "BENCH listening"
   target=$serverPort
   proxyPid=
   if [ "$link" != direct ]; then
      taskset -c "$proxyCpu" "$build/tests/zemora_udp_proxy" --server "$serverPort" --drop "$link" --seed "$seed" \
         --seconds 900 > "$work/proxy.log" 2>&1 &
      proxyPid=$!
      waitForLine "$work/proxy.log" "^ports "
      target=$(sed -n 's/^ports \([0-9]*\).*/\1/p' "$work/proxy.log")
   fi
   if [ "$program" = zemora ]; then
      ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/home" taskset -c "$clientCpu" \
         /usr/bin/time -f "%U %S" -o "$work/client.time" \
         "$build/zemora" -project "$work/client" "$(freePort)" "$target" "$count" "$kind" > "$work/client.log" 2>&1
   else
      taskset -c "$clientCpu" /usr/bin/time -f "%U %S" -o "$work/client.time" \
         "$enet" client "$target" "$count" > "$work/client.log" 2>&1
   fi
   wait "$serverPid"
   bytes="-"
   if [ -n "$proxyPid" ]; then
      kill -TERM "$proxyPid"
      wait "$proxyPid" || true
      bytes=$(awk -v n="$count" '/^to (server|client):/ { sub(",", "", $5); total += $5 } END { printf "%.1f", total / n }' "$work/proxy.log")
   fi
   line=$(grep "BENCH processed" "$work/server.log")
   ms=$(echo "$line" | awk '{ print $7 }')
   wrong=$(echo "$line" | awk '{ print $5 }')
   serverCpuTime=$(awk '{ printf "%.2f", $1 + $2 }' "$work/server.time")
   clientCpuTime=$(awk '{ printf "%.2f", $1 + $2 }' "$work/client.time")
   name="$program $kind $([ "$link" = direct ] && echo direct || echo "proxy loss $link")"
   echo "$name: $ms ms, server cpu $serverCpuTime s, client cpu $clientCpuTime s, bytes/message $bytes, out of order $wrong"
   echo "$name|$ms|$serverCpuTime|$clientCpuTime|$bytes" >> "$results"
}

for run in $(seq "$runs"); do
   echo "-- run $run"
   for link in direct 0 0.05; do
      trial zemora text "$link" "$run"
      [ -x "$enet" ] && trial enet text "$link" "$run"
   done
   trial zemora five direct "$run"
done

/usr/bin/python3 - "$results" "$count" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, *values = line.strip().split("|")
    rows.setdefault(name, []).append([float(v) if v != "-" else None for v in values])
count = int(sys.argv[2])
def median(name, i):
    values = [row[i] for row in rows.get(name, []) if row[i] is not None]
    return statistics.median(values) if values else None
print("-- medians")
for name in rows:
    ms, server, client, wire = (median(name, i) for i in range(4))
    print(f"{name}: {ms:.0f} ms ({count / ms * 1000:.0f} messages/s), server cpu {server:.2f} s, "
          f"client cpu {client:.2f} s" + (f", bytes/message {wire:.1f}" if wire else ""))
print("-- engine / peer")
for link in ("direct", "proxy loss 0", "proxy loss 0.05"):
    engine, peer = f"zemora text {link}", f"enet text {link}"
    if engine in rows and peer in rows:
        parts = []
        for i, label in enumerate(("wall", "server cpu", "client cpu", "bytes")):
            a, b = median(engine, i), median(peer, i)
            if a is not None and b:
                parts.append(f"{label} {a / b:.2f}")
        print(f"{link}: " + ", ".join(parts))
PY
