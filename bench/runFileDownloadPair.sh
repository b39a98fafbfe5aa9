#!/bin/sh
# A 256 KB file downloaded over a connection between two zemora_netgame processes on 127.0.0.1
# (PacketRateToClient 32, PacketSize 450 at both ends): the client lacks the file its server's
# ghost-always object names and fetches it before the object registers. Each run times it
# directly and through zemora_udp_proxy at 10 % loss, and curl fetching the same file from
# Python's http.server on 127.0.0.1 (the floor). Per trial: seconds from joining to the object
# registered, payload bytes per second, and bytes on the wire (both ways, as the proxy counts them)
# per payload byte. The server, the client and the proxy are each pinned to a CPU of their own;
# the medians close the output. Every saved copy is compared with the server's file.
# Usage: bench/runFileDownloadPair.sh <build folder> [runs] [server cpu] [client cpu] [proxy cpu]
set -eu
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
serverCpu=${3:-2}
clientCpu=${4:-3}
proxyCpu=${5:-4}
size=262144
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/server/data" "$work/home"
cp "$here/fileDownload/server/main.cs" "$work/server/"
head -c "$size" /dev/urandom > "$work/server/data/bench.bin"
results="$work/results"
: > "$results"
game="$build/tests/zemora_netgame"

freePort() {
   /usr/bin/python3 -c 'import socket, sys; s = socket.socket(socket.AF_INET, getattr(socket, sys.argv[1])); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' "$1"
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

# trial LINK(direct|0.1) SEED
trial() {
   link=$1 seed=$2
   rm -rf "$work/client" "$work"/*.log
   mkdir -p "$work/client"
   cp "$here/fileDownload/client/main.cs" "$work/client/"
   serverPort=$(freePort SOCK_DGRAM)
   ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/home" taskset -c "$serverCpu" \
      "$game" -project "$work/server" "$serverPort" > "$work/server.log" 2>&1 &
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
   ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/home" taskset -c "$clientCpu" \
      "$game" -project "$work/client" "$(freePort SOCK_DGRAM)" "$target" > "$work/client.log" 2>&1
   wait "$serverPid" || true
   wire="-"
   if [ -n "$proxyPid" ]; then
      kill -TERM "$proxyPid"
      wait "$proxyPid" || true
      wire=$(awk -v n="$size" '/^to (server|client):/ { sub(",", "", $5); total += $5 } END { printf "%.3f", total / n }' "$work/proxy.log")
   fi
   ms=$(sed -n 's/^BENCH loaded ms \([0-9]*\).*/\1/p' "$work/client.log")
   [ -n "$ms" ] || { echo "the client did not finish" >&2; cat "$work/client.log" >&2; exit 1; }
   cmp "$work/server/data/bench.bin" "$work/client/data/bench.bin"
   name="zemora $([ "$link" = direct ] && echo direct || echo "proxy loss $link")"
   echo "$name: $(awk -v ms="$ms" -v n="$size" 'BEGIN { printf "%.2f s, %.0f bytes/s", ms / 1000, n / ms * 1000 }'), wire bytes/payload byte $wire"
   echo "$name|$ms|$wire" >> "$results"
}

curlTrial() {
   httpPort=$(freePort SOCK_STREAM)
   taskset -c "$serverCpu" /usr/bin/python3 -m http.server "$httpPort" --bind 127.0.0.1 --directory "$work/server" \
      > "$work/http.log" 2>&1 &
   httpPid=$!
   tries=0
   until curl -s -o /dev/null "http://127.0.0.1:$httpPort/main.cs"; do
      tries=$((tries + 1))
      [ $tries -lt 600 ] || { echo "http.server did not start" >&2; exit 1; }
      sleep 0.05
   done
   ms=$(taskset -c "$clientCpu" curl -s -o "$work/curl.bin" -w '%{time_total}' "http://127.0.0.1:$httpPort/data/bench.bin" |
      awk '{ printf "%.1f", $1 * 1000 }')
   kill -TERM "$httpPid"
   wait "$httpPid" || true
   cmp "$work/server/data/bench.bin" "$work/curl.bin"
   echo "curl: $ms ms"
   echo "curl|$ms|-" >> "$results"
}

for run in $(seq "$runs"); do
   echo "-- run $run"
   trial direct "$run"
   trial 0.1 "$run"
   curlTrial
done

/usr/bin/python3 - "$results" "$size" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, ms, wire = line.strip().split("|")
    rows.setdefault(name, []).append((float(ms), None if wire == "-" else float(wire)))
size = int(sys.argv[2])
print("-- medians")
medians = {}
for name, values in rows.items():
    ms = statistics.median(v[0] for v in values)
    wires = [v[1] for v in values if v[1] is not None]
    medians[name] = ms
    print(f"{name}: {ms / 1000:.3f} s, {size / ms * 1000:.0f} payload bytes/s"
          + (f", wire bytes/payload byte {statistics.median(wires):.3f}" if wires else ""))
if "curl" in medians:
    for name in ("zemora direct", "zemora proxy loss 0.1"):
        if name in medians:
            print(f"{name} / curl: {medians[name] / medians['curl']:.0f}x the time")
PY
