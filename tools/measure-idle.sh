#!/usr/bin/env bash
# Measures the idle CPU of the whole program: runs the demo (tools/run-demo.sh) with the RealTraffic
# stand-in replaying an empty traffic file, so that the program runs its main loop, window, readers,
# RealTraffic link and simulator link with no traffic at all, waits until the main loop runs and a
# warm-up has passed, and prints the CPU time of all its threads per second of wall time
# (tools/idle_cpu.py). Then it ends the program as its close button would.
# Usage: bash tools/measure-idle.sh [--window] [SECONDS]   (default 60; --window: under xvfb-run)
# Run it in a private network namespace when others use the fixed ports on this machine:
#   unshare -n bash -c 'ip link set lo up; bash tools/measure-idle.sh 60'
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
window=
if [ "${1:-}" = --window ]; then
  window=1
  shift
fi
seconds=${1:-60}
warmup=${DVTN_WARMUP:-15}
empty=$(mktemp)
trap 'rm -f "$empty"' EXIT
folder=${DVTN_DEMO_DIR:-$root/out/demo}
log=$folder/Log.txt
rm -f "$log"
if [ -n "$window" ]; then
  DVTN_TRAFFIC=$empty xvfb-run -a bash tools/run-demo.sh >/dev/null 2>&1 &
else
  DVTN_TRAFFIC=$empty DISPLAY= bash tools/run-demo.sh >/dev/null 2>&1 &
fi
demo=$!
# This run's program: the one whose working directory is the demo's program folder (other
# programs of the same name may run on the machine).
own_pid() {
  for p in $(pgrep -x dorvantine || true); do
    if [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$folder" ]; then echo "$p"; return; fi
  done
}
pid=
for _ in $(seq 1 1500); do
  pid=$(own_pid)
  [ -n "$pid" ] && break
  sleep 0.2
done
status=0
if [ -z "$pid" ]; then
  echo "measure-idle: the program did not start" >&2
  status=1
else
  python3 tools/idle_cpu.py --pid "$pid" --wait-file "$log" --wait-text "Main loop running" \
    --warmup "$warmup" --seconds "$seconds" || status=$?
  kill -TERM "$pid" 2>/dev/null || true
fi
wait "$demo" 2>/dev/null || true
exit "$status"
