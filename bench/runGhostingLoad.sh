#!/bin/sh
# How many clients one server holds and at what cost: one zemora_netgame server ghosting 1,024
# moving sprites (a tenth move each 32 ms tick) to N client processes, beside bench_enetSprites
# doing the same work on ENet (how the two match is said at the top of ghostingLoad/enetSprites.cpp).
# Every client has a port of its own on zemora_udp_proxy, which runs with no loss and with 5 % loss
# and 5 % reordering (held up to 20 ms); the two sides take turns on each step with the same seed.
# A step: the clients join and take every sprite's state; once all are ready (or after
# READY_SECONDS) a window of STEP_SECONDS starts, over which are measured:
#   held          clients connected to the end that received updates in every second of it
#   B/client/s    bytes per client per second to the server (up) and to the client (down), the
#                 proxy's counts over the window
#   updates/s     sprite updates delivered per second, all clients together and per client
#   B/update      bytes down per update delivered
#   cpu ms/s/cl   the server's processor milliseconds per second of the window per client
#   client ms/s   a client's own processor milliseconds per second (whether the clients' CPUs kept up)
#   ping ms       the clients' mean round trip time at the window's end, as each side measures it
# The server, the proxy and the clients are each pinned to CPUs of their own; loopback only; every
# process of a step stops by itself at a bound and the run stops what is left when the step ends.
# Both tables and the ratios engine / ENet close the output.
# Usage: [STEP_SECONDS=30] [READY_SECONDS=90] bench/runGhostingLoad.sh <build folder> ["client counts"]
#        [server cpu] [proxy cpu] ["client cpus"]
# STEP_SECONDS=5 checks the run in a few minutes.
set -eu
build=$(cd "${1:?build folder}" && pwd)
counts=${2:-"1 8 32 64"}
serverCpu=${3:-2}
proxyCpu=${4:-3}
clientCpus=${5:-4-7}
seconds=${STEP_SECONDS:-30}
readySeconds=${READY_SECONDS:-90}
bound=$((seconds + readySeconds + 90))
here=$(cd "$(dirname "$0")" && pwd)
game="$build/tests/zemora_netgame"
proxy="$build/tests/zemora_udp_proxy"
enet="$build/bench/bench_enetSprites"
ticksPerSecond=$(getconf CLK_TCK)
work=$(mktemp -d)
started=""

# Stops what this run started and is still running, by process id: asks, then forces.
stopStarted() {
   for pid in $started; do kill -TERM "$pid" 2>/dev/null || true; done
   tries=0
   for pid in $started; do
      while kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do tries=$((tries + 1)); sleep 0.05; done
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
   done
   started=""
}
trap 'stopStarted; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

[ -x "$game" ] && [ -x "$proxy" ] || { echo "build zemora_netgame and zemora_udp_proxy first" >&2; exit 1; }
[ -x "$enet" ] || echo "bench_enetSprites was not built (no libenet-dev): the engine runs alone"

freePort() {
   /usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
now() { date +%s.%N; }
# waitForLine FILE TEXT: until the file holds the text (60 s at most).
waitForLine() {
   tries=0
   until grep -q "$2" "$1" 2>/dev/null; do
      tries=$((tries + 1))
      [ $tries -lt 1200 ] || { echo "no \"$2\" in $1" >&2; return 1; }
      sleep 0.05
   done
}
# linesIn "FILES" TEXT: how many of the files hold the text.
linesIn() { grep -l "$2" $1 2>/dev/null | wc -l; }
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# sumOfCpuTicks "PIDS"
sumOfCpuTicks() { total=0; for pid in $1; do total=$((total + $(cpuTicks "$pid"))); done; echo $total; }
# bytesOf LOG DIRECTION INDEX: the bytes in of the INDEX-th snapshot the proxy printed.
bytesOf() { awk -v d="^now to $2:" -v k="$3" '$0 ~ d { if (++i == k) { sub(",", "", $6); print $6 } }' "$1"; }

# step SIDE(zemora|enet) N LOSS
step() {
   side=$1 n=$2 loss=$3
   dir="$work/$side-$n-$loss"
   mkdir -p "$dir"
   reorder=$(awk -v l="$loss" 'BEGIN { print (l > 0) ? 0.05 : 0 }')
   serverPort=$(freePort)
   taskset -c "$proxyCpu" "$proxy" --server "$serverPort" --clients "$n" --drop "$loss" --reorder "$reorder" \
      --hold 20 --seed 3 --seconds "$bound" > "$dir/proxy.log" 2>&1 &
   proxyPid=$!
   started="$proxyPid"
   waitForLine "$dir/proxy.log" "^ports "
   ports=$(sed -n 's/^ports //p' "$dir/proxy.log")
   if [ "$side" = zemora ]; then
      mkdir -p "$dir/server"
      cp "$here/ghostingLoad/server/main.cs" "$dir/server/"
      ALSOFT_DRIVERS=null ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME="$dir/server" taskset -c "$serverCpu" \
         "$game" -project "$dir/server" "$serverPort" "$bound" > "$dir/server.log" 2>&1 &
   else
      taskset -c "$serverCpu" "$enet" server "$serverPort" "$bound" > "$dir/server.log" 2>&1 &
   fi
   serverPid=$!
   started="$started $serverPid"
   waitForLine "$dir/server.log" "SERVER: listening"
   i=0
   clientPids=""
   for port in $ports; do
      i=$((i + 1))
      if [ "$side" = zemora ]; then
         mkdir -p "$dir/client$i"
         cp "$here/ghostingLoad/client/main.cs" "$dir/client$i/"
         ALSOFT_DRIVERS=null ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME="$dir/client$i" taskset -c "$clientCpus" \
            "$game" -project "$dir/client$i" "$(freePort)" "$port" "$seconds" "$bound" > "$dir/client$i.log" 2>&1 &
      else
         taskset -c "$clientCpus" "$enet" client "$port" "$seconds" "$bound" > "$dir/client$i.log" 2>&1 &
      fi
      started="$started $!"
      clientPids="$clientPids $!"
   done
   logs="$dir/client*.log"

   end=$(awk -v t="$(now)" -v s="$readySeconds" 'BEGIN { printf "%.3f", t + s }')
   while [ "$(linesIn "$logs" "CLIENT: ready")" -lt "$n" ] && awk -v t="$(now)" -v e="$end" 'BEGIN { exit !(t < e) }'; do
      sleep 0.2
   done
   ready=$(linesIn "$logs" "CLIENT: ready")
   t0=$(now); cpu0=$(cpuTicks "$serverPid"); clientCpu0=$(sumOfCpuTicks "$clientPids"); kill -USR1 "$proxyPid"

   # The window closes when every ready client has counted its seconds (a little after the
   # window's length, as they got ready one after another), or at a bound.
   end=$(awk -v t="$t0" -v s="$seconds" 'BEGIN { printf "%.3f", t + s + 30 }')
   while [ "$(linesIn "$logs" "CLIENT: updates")" -lt "$ready" ] && awk -v t="$(now)" -v e="$end" 'BEGIN { exit !(t < e) }'; do
      sleep 0.2
   done
   t1=$(now); cpu1=$(cpuTicks "$serverPid"); clientCpu1=$(sumOfCpuTicks "$clientPids"); kill -USR1 "$proxyPid"
   tries=0
   until [ "$(grep -c "^now to client:" "$dir/proxy.log")" -ge 2 ] || [ $tries -ge 200 ]; do tries=$((tries + 1)); sleep 0.05; done
   stopStarted

   up0=$(bytesOf "$dir/proxy.log" server 1) up1=$(bytesOf "$dir/proxy.log" server 2)
   down0=$(bytesOf "$dir/proxy.log" client 1) down1=$(bytesOf "$dir/proxy.log" client 2)
   cat $logs | awk -v side="$side" -v n="$n" -v loss="$loss" -v ready="$ready" -v s="$seconds" \
      -v t0="$t0" -v t1="$t1" -v c0="$cpu0" -v c1="$cpu1" -v k0="$clientCpu0" -v k1="$clientCpu1" -v hz="$ticksPerSecond" \
      -v u0="$up0" -v u1="$up1" -v d0="$down0" -v d1="$down1" '
      /CLIENT: updates/ { updates += $3; if ($6 >= $8 && $10 == 1) held++; if ($12 >= 0) { ping += $12; pings++ } }
      END {
         w = t1 - t0
         printf "%s|%d|%s|%d|%d|%.0f|%.0f|%.0f|%.1f|%.2f|%.1f|%.0f\n", side, n, loss, held, ready, (u1 - u0) / w / n,
            (d1 - d0) / w / n, updates / s, updates / s / n, (c1 - c0) / hz / w / n * 1000, (k1 - k0) / hz / w / n * 1000,
            pings ? ping / pings : -1
      }' >> "$work/results"
   tail -n 1 "$work/results" | awk -F'|' '{ printf "%-6s N %-3d loss %-4s held %d/%d (ready %d)  up %s B/s  down %s B/s  updates/s %s (%s per client)  cpu %s ms/s per client, client %s ms/s, ping %s ms\n", $1, $2, $3, $4, $2, $5, $6, $7, $8, $9, $10, $11, $12 }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); window ${seconds} s; server cpu $serverCpu, proxy cpu $proxyCpu, clients $clientCpus"
for loss in 0 0.05; do
   for n in $counts; do
      step zemora "$n" "$loss"
      [ -x "$enet" ] && step enet "$n" "$loss"
   done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$work/results" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    side, n, loss, held, ready, up, down, updates, perClient, cpu, clientCpu, ping = line.strip().split("|")
    rows[(side, int(n), loss)] = dict(held=int(held), ready=int(ready), up=float(up), down=float(down),
                                      updates=float(updates), perClient=float(perClient), cpu=float(cpu),
                                      clientCpu=float(clientCpu), ping=float(ping))
# Bytes down per update delivered: what an update costs on the wire, losses and headers included.
perUpdate = lambda r: r['down'] / r['perClient'] if r['perClient'] else 0
header = f"{'N':>3} {'loss':>5} {'held':>6} {'up B/cl/s':>10} {'down B/cl/s':>12} {'updates/s':>10} {'/client':>8} {'B/update':>9} {'cpu ms/s/cl':>12} {'client ms/s':>12} {'ping ms':>8}"
for side, title in (("zemora", "engine (zemora_netgame)"), ("enet", "ENet (bench_enetSprites)")):
    keys = sorted(k for k in rows if k[0] == side)
    if not keys:
        continue
    print(f"-- {title}")
    print(header)
    for key in sorted(keys, key=lambda k: (k[2], k[1])):
        r = rows[key]
        print(f"{key[1]:>3} {key[2]:>5} {str(r['held']) + '/' + str(key[1]):>6} {r['up']:>10.0f} {r['down']:>12.0f} "
              f"{r['updates']:>10.0f} {r['perClient']:>8.1f} {perUpdate(r):>9.1f} {r['cpu']:>12.2f} {r['clientCpu']:>12.1f} {r['ping']:>8.0f}")
pairs = sorted({(k[1], k[2]) for k in rows if k[0] == "zemora" and ("enet", k[1], k[2]) in rows}, key=lambda p: (p[1], p[0]))
if pairs:
    print("-- engine / ENet")
    print(f"{'N':>3} {'loss':>5} {'held':>7} {'up':>7} {'down':>7} {'updates':>8} {'B/update':>9} {'cpu':>7} {'client cpu':>11}")
    ratio = lambda a, b: f"{a / b:.2f}" if b else "-"
    for n, loss in pairs:
        a, b = rows[("zemora", n, loss)], rows[("enet", n, loss)]
        print(f"{n:>3} {loss:>5} {str(a['held']) + ':' + str(b['held']):>7} {ratio(a['up'], b['up']):>7} "
              f"{ratio(a['down'], b['down']):>7} {ratio(a['updates'], b['updates']):>8} "
              f"{ratio(perUpdate(a), perUpdate(b)):>9} {ratio(a['cpu'], b['cpu']):>7} {ratio(a['clientCpu'], b['clientCpu']):>11}")
PY
