#!/usr/bin/env bash
# Runs the demo (tools/run-demo.sh) with AUTO_RANGE off and a 40 nm range, lets it take the
# sample for WARMUP seconds, then feeds it feed_load.py's busy traffic on top of the sample for
# LOAD seconds and stops it REST seconds later through its exit sequence. Every 5 s it notes the
# program's resident memory (VmRSS), the live aircraft in the embedded simulator and the AI
# objects in out/demo/load_rss.txt. The demo and the sender use the fixed ports on loopback: run it
# where nothing else uses them, e.g. unshare -n bash -c 'ip link set lo up; tools/feedload/load-demo.sh'.
# Environment: WARMUP (60), LOAD (180), REST (20), AIRCRAFT (1000), EVERY (2), TYPES (feed_load's
# mix; C172 for aircraft that all enter the simulator), REGISTRATIONS (feed_load's file of
# registrations with their airline and type: tools/feedload/airliners.txt for airliners of many
# airlines that all find a livery and enter the simulator), DVTN_TRAFFIC (the stand-in's own
# traffic file, the sample by default), DVTN_JOBS.
# MEASURE=SECONDS measures the running program once the count of the load's aircraft in the
# simulator has stopped growing for STEADY seconds (30): MEASURES (2) runs of tools/tick_awake.py
# of that length, each with uptime and the aircraft counts, then one of tools/idle_cpu.py, all
# into out/demo/load_measure.txt; the load then ends and the rest follows. tick_awake.py needs
# perf and the right to trace the scheduler (root). Give LOAD time enough for the ramp (about two
# creations a second) and the measurement.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
warmup=${WARMUP:-60} load=${LOAD:-180} rest=${REST:-20}
demo=$root/out/demo
params=$demo/AppData/Roaming/Dorvantine/parameters.xml
mkdir -p "$(dirname "$params")"
# The demo's settings with the automatic range off and the range at 40 nm.
python3 - "$params" "file://${root// /%20}/data/server/" <<'PY'
import sys, xml.etree.ElementTree as ET
path, server = sys.argv[1], sys.argv[2]
try:
    tree = ET.parse(path)
except (FileNotFoundError, ET.ParseError):
    tree = ET.ElementTree(ET.fromstring('<parameters><parameter name="DOWNLOAD_SERVER" value="%s" /></parameters>' % server))
root = tree.getroot()
for name, value in (("AUTO_RANGE", "false"), ("LATERAL_RANGE", "40")):
    e = root.find("parameter[@name='%s']" % name)
    if e is None:
        e = ET.SubElement(root, "parameter", name=name)
    e.set("value", value)
tree.write(path, xml_declaration=True, encoding="utf-8")
PY
sender=
DVTN_JOBS=${DVTN_JOBS:-6} bash tools/run-demo.sh >"$root/out/load-demo.txt" 2>&1 &
script=$!
# A background job of a script ignores Ctrl+C: the sender is stopped here on every way out, so
# that it never goes on feeding a later run.
stop_load() {
  [ -n "$sender" ] && kill -TERM "$sender" 2>/dev/null
  [ -n "$script" ] && kill -TERM "$script" 2>/dev/null && wait "$script" 2>/dev/null
  return 0
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
program=
for _ in $(seq 600); do  # the build and the start-up
  program=$(pgrep -P "$script" -x dorvantine || true)
  [ -n "$program" ] && grep -q "Traffic Reader connected" "$demo/Log.txt" 2>/dev/null && break
  sleep 1
done
if [ -z "$program" ]; then
  echo "load-demo: the program did not start (see out/load-demo.txt)" >&2
  kill -TERM "$script" 2>/dev/null || true
  exit 1
fi
out=$demo/load_rss.txt
echo "# seconds VmRSS_kB live_in_sim of_them_sent_by_feed_load statics phase" >"$out"
# AI objects of sim_state.txt: object id, ATC id (a static's ends in '*'); feed_load's callsigns
# are three letters and four digits. Prints: live, of them the load's, statics.
objects() {
  awk '$1 ~ /^[0-9]+$/ { if ($2 ~ /[*]$/) s++; else { l++; if ($2 ~ /^[A-Z][A-Z][A-Z][0-9][0-9][0-9][0-9]$/) f++ } }
       END { printf "%d %d %d", l, f, s }' "$demo/sim_state.txt" 2>/dev/null || echo "0 0 0"
}
sample() {
  local rss
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$program/status" 2>/dev/null || echo 0)
  echo "$1 $rss $(objects) $2" >>"$out"
}
measure() {
  local n
  for n in $(seq "${MEASURES:-2}"); do
    echo "## tick awake time, run $n, $(date -u +%H:%M:%S) UTC; live, of them the load's, statics: $(objects)"
    uptime
    python3 tools/tick_awake.py --pid "$program" --seconds "$MEASURE" 2>&1 || true
  done
  echo "## CPU time of the process and its threads, $(date -u +%H:%M:%S) UTC; live, load's, statics: $(objects)"
  uptime
  python3 tools/idle_cpu.py --pid "$program" --seconds "$MEASURE" 2>&1 || true
  echo "## end $(date -u +%H:%M:%S) UTC; live, load's, statics: $(objects)"
  uptime
}
measured=$demo/load_measure.txt
[ -n "${MEASURE:-}" ] && : >"$measured"
start=$(date +%s)
phase=sample
meter=
count=0 grown=0
while :; do
  now=$(($(date +%s) - start))
  if [ "$phase" = load ] && [ -n "${MEASURE:-}" ]; then
    read -r _ fed _ <<<"$(objects)"
    if [ "$fed" -gt "$count" ]; then
      count=$fed grown=$now
    elif [ -z "$meter" ] && [ "$count" -gt 0 ] && [ $((now - grown)) -ge "${STEADY:-30}" ]; then
      echo "# ramp: $count of the load's aircraft in the simulator $((grown - warmup)) s after the load began" \
        | tee -a "$out" >>"$measured"
      measure >>"$measured" 2>&1 &
      meter=$!
    elif [ -n "$meter" ] && ! kill -0 "$meter" 2>/dev/null; then
      kill -TERM "$sender" 2>/dev/null || true
    fi
  fi
  if [ "$phase" = sample ] && [ "$now" -ge "$warmup" ]; then
    phase=load
    python3 tools/feedload/feed_load.py --aircraft "${AIRCRAFT:-1000}" --every "${EVERY:-2}" --seconds "$load" \
      ${TYPES:+--types "$TYPES"} ${REGISTRATIONS:+--registrations "$REGISTRATIONS"} \
      >>"$root/out/load-demo.txt" 2>&1 &
    sender=$!
  elif [ "$phase" = load ] && ! kill -0 "$sender" 2>/dev/null; then
    phase=rest
    rested=$now
    sender=
  elif [ "$phase" = rest ] && [ "$now" -ge $((rested + rest)) ]; then
    break
  fi
  sample "$now" "$phase"
  sleep 5
done
if [ -n "$meter" ] && kill -0 "$meter" 2>/dev/null; then
  echo "# the load ended before the measurement did" >>"$measured"
  wait "$meter" || true
fi
kill -TERM "$script"
wait "$script" || true
script=
echo "load-demo: memory and aircraft every 5 s in $out; the run's output in out/load-demo.txt"
[ -n "${MEASURE:-}" ] && echo "load-demo: the measurement in $measured"
exit 0
