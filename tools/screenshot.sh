#!/usr/bin/env bash
# Makes docs/demo-window.png, the picture of the demonstration's window in the README: runs
# tools/run-demo.sh from an empty program folder (out/screenshot) on a private X server (Xvfb)
# inside a private network namespace, so that the demo's fixed ports meet nothing else on this
# machine; waits until the embedded simulator holds live traffic (out/screenshot/sim_state.txt),
# lets it fly a while longer, captures the program's window with xwd (x11-apps) and converts it
# to PNG with netpbm, then closes the program through its exit sequence.
# Needs root for the namespace (unshare -n). Usage:
#   bash tools/screenshot.sh [PNG] [seconds to wait once traffic shows, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = --inside ]; then
  # In the namespace: loopback up, an X server of our own, the demo on it.
  png=$2
  settle=$3
  demo=$root/out/screenshot
  ip link set lo up
  # Xvfb picks a free display number and writes it to the file.
  Xvfb -displayfd 5 -screen 0 1400x560x24 -nolisten tcp 5>"$demo.display" >"$demo.xvfb.txt" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$demo.display" ] && break; sleep 0.1; done
  export DISPLAY=:$(tr -d '\n' <"$demo.display")
  DVTN_DEMO_DIR=$demo DVTN_JOBS=${DVTN_JOBS:-6} bash tools/run-demo.sh >"$demo.run.txt" 2>&1 &
  run=$!
  finish() {
    kill -TERM $run 2>/dev/null || true
    wait $run 2>/dev/null || true
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
  }
  trap finish EXIT
  trap "exit 1" INT TERM
  # Live aircraft: object lines of sim_state.txt whose ATC id has no '*' (those are the statics).
  live() { awk '$1 ~ /^[0-9]+$/ && $2 !~ /\*$/ {n++} END {print n + 0}' "$demo/sim_state.txt" 2>/dev/null || echo 0; }
  for _ in $(seq 1 900); do
    kill -0 $run 2>/dev/null || { echo "the demo ended early: see $demo.run.txt" >&2; exit 1; }
    [ "$(live)" -ge 4 ] && break
    sleep 1
  done
  [ "$(live)" -ge 4 ] || { echo "no live traffic after 15 minutes: see $demo/Log.txt" >&2; exit 1; }
  echo "traffic shows ($(live) live aircraft); waiting ${settle} s"
  sleep "$settle"
  window=$(xwininfo -root -tree | awk '/"Dorvantine/ {print $1; exit}')
  [ -n "$window" ] || { echo "no Dorvantine window on the X server" >&2; exit 1; }
  mkdir -p "$(dirname "$png")"
  xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$png.tmp"
  mv "$png.tmp" "$png"
  echo "$png: the window with $(live) live aircraft"
  exit 0
fi

png=${1:-docs/demo-window.png}
case $png in /*) ;; *) png=$root/$png ;; esac
settle=${2:-5}
bash tools/install-deps.sh
if ! command -v xwdtopnm >/dev/null || ! command -v pnmtopng >/dev/null; then
  echo "Installing: netpbm"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends netpbm >/dev/null
fi
rm -rf "$root/out/screenshot"
mkdir -p "$root/out/screenshot"
unshare -n bash "$root/tools/screenshot.sh" --inside "$png" "$settle"
